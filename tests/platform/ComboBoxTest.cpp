#include "TComboBoxStrings.h"
#include "TDropDownKeys.h"
#include "TTextOrder.h"
#include "TestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

Strings Items(const QComboBox& list) {
    Strings items;
    for (int i = 0; i < list.count(); ++i) {
        items.push_back(list.itemText(i).toStdString());
    }
    return items;
}

Strings SortedList(const Strings& added) {
    QComboBox list;
    platform::TComboBoxStrings strings(&list, true);
    for (const std::string& name : added) {
        strings.Add(name);
    }
    return Items(list);
}

// The lists' order goes back to the process's own once the test's locales are gone.
struct ReloadTextOrder {
    ~ReloadTextOrder() { platform::TextOrder().LoadFromEnvironment(); }
};

TEST(SortedList, FollowsTheEnvironmentsLocaleIgnoringCaseAndKeepsTiesInArrivalOrder) {
    ReloadTextOrder reload;
    testsupport::ScopedLocales locales;
    if (!locales.Build("fr_FR", "fr_FR.UTF-8")) {
        GTEST_SKIP() << "localedef cannot build locales on this machine";
    }
    const Strings arrived = {"Factures",  "écritures", "Dépenses", "clients", "Écritures",
                             "Ecritures", "Clients",   "avoirs",   "Zèbre",   "CLIENTS"};
    const struct {
        const char* locale;
        Strings sorted;
    } cases[] = {
        // Accents after the plain letter, case ignored: equal names keep the order they came in.
        {"fr_FR.UTF-8",
         {"avoirs", "clients", "Clients", "CLIENTS", "Dépenses", "Ecritures", "écritures",
          "Écritures", "Factures", "Zèbre"}},
        // The C locale orders by character codes, case ignored: accented letters come last.
        {"C",
         {"avoirs", "clients", "Clients", "CLIENTS", "Dépenses", "Ecritures", "Factures", "Zèbre",
          "écritures", "Écritures"}},
        // A locale the C library does not have is the C locale, as for the other settings.
        {"xx_YY.UTF-8",
         {"avoirs", "clients", "Clients", "CLIENTS", "Dépenses", "Ecritures", "Factures", "Zèbre",
          "écritures", "Écritures"}},
    };
    for (const auto& c : cases) {
        locales.Use(c.locale);
        platform::TextOrder().LoadFromEnvironment();
        EXPECT_EQ(platform::TextOrder().LocaleName(), c.locale == std::string("xx_YY.UTF-8")
                                                          ? std::string("C")
                                                          : std::string(c.locale));
        EXPECT_EQ(SortedList(arrived), c.sorted) << c.locale;
    }
}

TEST(TextOrder, LocaleOfTheEnvironmentInThePosixOrder) {
    testsupport::ScopedLocales locales;
    if (!locales.Build("fr_FR", "fr_FR.UTF-8") || !locales.Build("de_DE", "de_DE.UTF-8")) {
        GTEST_SKIP() << "localedef cannot build locales on this machine";
    }
    const struct {
        const char* all;
        const char* collate;
        const char* lang;
        const char* expected;
    } cases[] = {
        {"", "", "fr_FR.UTF-8", "fr_FR.UTF-8"},
        {"", "de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8"},
        {"fr_FR.UTF-8", "de_DE.UTF-8", "", "fr_FR.UTF-8"},
        {"", "", "", "C"},
        // The first one set decides even when it is not installed.
        {"", "xx_YY.UTF-8", "fr_FR.UTF-8", "C"},
    };
    for (const auto& c : cases) {
        locales.Set("LC_ALL", c.all);
        locales.Set("LC_COLLATE", c.collate);
        locales.Set("LANG", c.lang);
        EXPECT_EQ(platform::EnvironmentCollationLocale(), c.expected)
            << c.all << " " << c.collate << " " << c.lang;
    }
}

// Opens the drop-down with Alt+Down, as a user with the keyboard does.
QAbstractItemView* OpenWithKeyboard(QComboBox& list) {
    QTest::keyClick(&list, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(testsupport::WaitFor([&list] { return list.view()->isVisible(); }));
    return list.view();
}

TEST(DropDownList, FirstArrowWithNothingChosenHighlightsTheFirstItem) {
    const struct {
        Strings items;
        Qt::Key key;
    } cases[] = {
        {{"Compta", "Ventes", "Stocks"}, Qt::Key_Down},
        {{"Compta"}, Qt::Key_Down},
        {{"Compta", "Ventes"}, Qt::Key_Up},
    };
    for (const auto& c : cases) {
        QWidget window;
        auto* list = new QComboBox(&window);
        for (const std::string& item : c.items) {
            list->addItem(QString::fromStdString(item));
        }
        list->setCurrentIndex(-1);
        platform::TDropDownKeys::Install(list);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        list->setFocus();
        QSignalSpy chosen(list, &QComboBox::activated);

        QAbstractItemView* view = OpenWithKeyboard(*list);
        QTest::keyClick(view, c.key);
        const QModelIndexList highlighted = view->selectionModel()->selectedIndexes();
        ASSERT_EQ(highlighted.size(), 1) << c.items.size();
        EXPECT_EQ(highlighted[0].row(), 0) << c.items.size();
        QTest::keyClick(view, Qt::Key_Return);
        EXPECT_EQ(list->currentIndex(), 0) << c.items.size();
        ASSERT_EQ(chosen.size(), 1);
        EXPECT_EQ(chosen[0][0].toInt(), 0);
    }
}

TEST(DropDownList, ArrowsMoveOnFromTheChosenItem) {
    QWidget window;
    auto* list = new QComboBox(&window);
    list->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    list->setCurrentIndex(1);
    platform::TDropDownKeys::Install(list);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    list->setFocus();
    QAbstractItemView* view = OpenWithKeyboard(*list);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(list->currentIndex(), 2);
}

} // namespace
