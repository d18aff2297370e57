// The preview window's layout, as a user meets it: the tool bar, the pictures, the status bar,
// the page view between them, the window itself.
#include "PreviewFixture.h"
#include "RPPrevImages.h"
#include "TRPPreview.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QWindow>
#include <set>

using namespace previewtest;

namespace {

// Picks the checks the tool bar test runs on an item. Divider and Gap are narrow frames told apart
// by their frame shape; Exit is the text button with its own size and shortcut; Check and Button
// share the icon button checks and differ in being checkable and in belonging to the zoom group.
enum class Kind { Divider, Gap, Check, Button, Exit };

struct Item {
    const char* name;
    Kind kind;
    // Index into the window's Images. It may stay -1 for a divider, a gap or the exit button,
    // because their checks end before Images is read.
    int image = -1;
    // UTF-8 text, so it is compared through QString::fromUtf8; a Latin-1 reading would break "Page
    // entière".
    const char* hint = "";
    bool enabled = true;
};

// Left to right.
const Item ToolBarItems[] = {
    {"ToolButton1", Kind::Divider},
    {"ZoomFit", Kind::Check, 0, "Page entière"},
    {"Zoom100", Kind::Check, 1, "100%"},
    {"ZoomToWidth", Kind::Check, 2, "Pleine largeur"},
    {"Separator1", Kind::Divider},
    {"FirstPage", Kind::Button, 3, "Première page"},
    {"PreviousPage", Kind::Button, 4, "Page précédente"},
    {"ToolButton2", Kind::Button, 5, "Page suivante"},
    {"LastPage", Kind::Button, 6, "Dernière page"},
    {"Separator2", Kind::Divider},
    {"ToolButton3", Kind::Button, 11, "Aller à la page"},
    {"ToolButton4", Kind::Gap},
    {"PrintSetup", Kind::Button, 7, "Paramètres d'impression", false},
    {"Print", Kind::Button, 8, "Imprimer"},
    {"Separator3", Kind::Divider},
    {"SaveReport", Kind::Button, 10, "Enregistrer"},
    {"LoadReport", Kind::Button, 9, "Charger un rapport"},
    {"Separator4", Kind::Divider},
    {"ExitButton", Kind::Exit},
};

class PreviewLayout : public PreviewWindowTest {
protected:
    // No document is begun on it in these tests: the layout is checked without a report.
    reportpack::TRPPrinter printer;
};

} // namespace

TEST_F(PreviewLayout, ToolBarHoldsItsNineteenItemsInOrder) {
    Open(&printer);
    std::vector<QWidget*> items;
    // The bar's actions come in display order, and each is turned into the widget that stands for
    // it, so the index in `items` is the place from the left.
    for (QAction* action : window->ToolBar1->actions()) {
        items.push_back(window->ToolBar1->widgetForAction(action));
    }
    // Fatal, because the loop uses the same index in ToolBarItems and would run past its end if
    // the bar held more items.
    ASSERT_EQ(items.size(), std::size(ToolBarItems));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = ToolBarItems[i];
        SCOPED_TRACE(item.name);
        QWidget* widget = items[i];
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->objectName(), QLatin1String(item.name));
        EXPECT_EQ(widget->isEnabled(), item.enabled);
        EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus) << "the keys stay with the page view";
        if (item.kind == Kind::Divider || item.kind == Kind::Gap) {
            auto* frame = qobject_cast<QFrame*>(widget);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->frameShape(),
                      item.kind == Kind::Divider ? QFrame::VLine : QFrame::NoFrame);
            // Equal minimum and maximum pin the width. The window is not shown in this test, so
            // these limits are checked instead of a laid-out geometry.
            EXPECT_EQ(frame->minimumWidth(), 8);
            EXPECT_EQ(frame->maximumWidth(), 8);
            continue;
        }
        auto* button = qobject_cast<QToolButton*>(widget);
        ASSERT_NE(button, nullptr);
        if (item.kind == Kind::Exit) {
            // The ampersand makes the e the mnemonic, which agrees with the Alt+E shortcut checked
            // below.
            EXPECT_EQ(button->text(), QStringLiteral("F&ermer"));
            EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextOnly);
            EXPECT_FALSE(button->autoRaise()) << "a raised button";
            EXPECT_EQ(button->minimumSize(), QSize(40, 22));
            EXPECT_EQ(button->maximumSize(), QSize(40, 22));
            EXPECT_EQ(button->shortcut(), QKeySequence(Qt::ALT | Qt::Key_E));
            EXPECT_TRUE(button->toolTip().isEmpty());
            continue;
        }
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(item.hint));
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << "captions hidden";
        EXPECT_TRUE(button->autoRaise()) << "flat";
        EXPECT_EQ(button->minimumSize(), QSize(32, 22));
        EXPECT_EQ(button->maximumSize(), QSize(32, 22));
        EXPECT_EQ(button->isCheckable(), item.kind == Kind::Check);
        EXPECT_EQ(button->group(), item.kind == Kind::Check ? window->ZoomGroup : nullptr);
        // Checked first because null icons share the cache key 0 and could pass the comparison
        // below as equal.
        ASSERT_FALSE(button->icon().isNull());
        // Copies of one QIcon keep its cache key, so this tells that the button shows the very
        // icon held in Images; the same picture loaded a second time would fail.
        EXPECT_EQ(button->icon().cacheKey(), window->Images.at(item.image).cacheKey());
    }
}

// The three zoom buttons: at most one pressed; ZoomToWidth is, once the window is built.
TEST_F(PreviewLayout, ZoomButtonsFormOneGroupWithAtMostOnePressed) {
    Open(&printer);
    const std::vector<QAbstractButton*> zooms = {window->ZoomFit, window->Zoom100,
                                                 window->ZoomToWidth};
    EXPECT_EQ(window->ZoomGroup->buttons().size(), 3);
    EXPECT_TRUE(window->ZoomGroup->exclusive());
    EXPECT_EQ(window->ZoomGroup->checkedButton(), window->ZoomToWidth);
    window->ShowWithStatus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Zoom100 is clicked twice in a row: in an exclusive group a second click on the pressed
    // button must leave it pressed, not release it.
    for (QAbstractButton* pressed : {zooms[0], zooms[1], zooms[1], zooms[2]}) {
        QTest::mouseClick(pressed, Qt::LeftButton);
        for (QAbstractButton* zoom : zooms) {
            EXPECT_EQ(zoom->isChecked(), zoom == pressed) << zoom->objectName().toStdString();
        }
    }
}

TEST_F(PreviewLayout, StatusBarHasAProgressPanelAndAPagePanelToTheRightEnd) {
    Open(&printer);
    window->ShowWithStatus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Lets the layout finish, since the widths and edges below are read from real geometry.
    Settle();
    EXPECT_EQ(window->StatusBar->height(), 19);
    QLabel* progress = window->StatusPanel(0);
    QLabel* page = window->StatusPanel(1);
    EXPECT_EQ(progress->width(), 40);
    // The mask drops the vertical bits, so the vertical alignment may change without failing the
    // test.
    EXPECT_EQ(progress->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(progress->text(), QStringLiteral("0%"));
    EXPECT_EQ(page->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    // QRect::right() is the last column inside the rectangle, so strictly less means that the
    // panels share no column.
    EXPECT_LT(progress->geometry().right(), page->geometry().left());
    EXPECT_GT(page->geometry().right(), window->StatusBar->width() - 24) << "to the right end";
    EXPECT_EQ(window->StatusPanel(2), nullptr);
}

// The page view fills the room between the tool bar and the status bar, comes after the tool
// bar in tab order and has the keyboard; keys sent to the window reach it, passed on.
TEST_F(PreviewLayout, PageViewFillsTheWindowAndGetsTheKeys) {
    Open(&printer);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Print Preview"));
    window->ShowWithStatus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    Settle();
    const QRect view = window->RPPreview->geometry();
    // QRect::bottom() is the last row inside: with a tool bar on rows 0 to 25, a view that starts
    // on row 26 passes.
    EXPECT_GE(view.top(), window->ToolBar1->geometry().bottom());
    EXPECT_LE(view.bottom(), window->StatusBar->geometry().top());
    EXPECT_EQ(view.width(), window->width());

    std::vector<QWidget*> chain;
    // Qt's focus chain is a ring, so the walk ends when it is back at the window it started from.
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        chain.push_back(w);
    }
    const auto at = [&](QWidget* w) { return std::find(chain.begin(), chain.end(), w); };
    ASSERT_NE(at(window->ToolBar1), chain.end());
    // Iterators into the one vector compare by place, so less means earlier in tab order.
    EXPECT_LT(at(window->ToolBar1), at(window->RPPreview));
    EXPECT_EQ(window->focusWidget(), window->RPPreview);

    struct KeySpy : QObject {
        std::vector<int> keys;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress) {
                keys.push_back(static_cast<QKeyEvent*>(event)->key());
            }
            // False lets the key go on to the page view; true would swallow it there.
            return false;
        }
    } spy;
    window->RPPreview->installEventFilter(&spy);
    for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_Space, Qt::Key_P}) {
        // Sent to the native window, not to the page view, so that the key has to find its way to
        // the focus widget.
        QTest::keyClick(window->windowHandle(), key);
    }
    EXPECT_EQ(spy.keys, (std::vector<int>{Qt::Key_PageDown, Qt::Key_Space, Qt::Key_P}));
}

// Twelve pictures of their own, 16 x 16 with transparency and 32 x 32 for a pixel ratio of 2.
TEST(PreviewPictures, TwelveTransparentPicturesAtBothSizes) {
    const QList<QIcon> images = RPPrevImages::Load();
    ASSERT_EQ(images.size(), 12);
    // Pixel data from both sizes goes into this one set; two identical pictures would leave it
    // short of 12 x 2 = 24 entries.
    std::set<QByteArray> seen;
    for (int index = 0; index < images.size(); ++index) {
        SCOPED_TRACE(RPPrevImages::Names[static_cast<std::size_t>(index)]);
        for (const auto& [path, side] : {std::pair{RPPrevImages::Path(index), 16},
                                         std::pair{RPPrevImages::Path2x(index), 32}}) {
            // One known format makes alpha and raw bytes comparable between files. A file that
            // can't be loaded gives an empty image, which the size check stops.
            const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(image.size(), QSize(side, side)) << path.toStdString();
            int clear = 0;
            int solid = 0;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    const int alpha = qAlpha(image.pixel(x, y));
                    // A bool adds 0 or 1; half-transparent pixels count in neither sum.
                    clear += alpha == 0;
                    solid += alpha == 255;
                }
            }
            EXPECT_GT(clear, 0);
            // More than an eighth must be opaque: over 32 of 256 pixels at 16 x 16, over 128 of
            // 1024 at 32 x 32.
            EXPECT_GT(solid, side * side / 8);
            seen.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()),
                                   static_cast<int>(image.sizeInBytes())));
        }
        // 16 x 16 at a ratio of 2 asks for 32 x 32 device pixels. QIcon does not enlarge a smaller
        // pixmap, so the size below needs the larger file in the icon.
        const QPixmap sharp = images[index].pixmap(QSize(16, 16), 2.0);
        EXPECT_EQ(sharp.size(), QSize(32, 32));
        // QImage equality also looks at the format, hence the conversion to the pixmap's own.
        EXPECT_EQ(sharp.toImage(),
                  QImage(RPPrevImages::Path2x(index)).convertToFormat(sharp.toImage().format()));
    }
    EXPECT_EQ(seen.size(), 24U) << "every picture is a picture of its own";
}
