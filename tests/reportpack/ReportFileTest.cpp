/*
 * Checks that a finished report survives being saved to a file and loaded back, and that bad files
 * and failed saves do no harm. MakeReport fills a printer and Saved returns the bytes it writes;
 * the tests compare those bytes after a round trip, or patch them at known offsets and hand them
 * to Load. Reseal corrects the checksum after a patch, so that a later check has to catch the
 * change. ClosedFolder and SmallDisk make a save fail and undo their work when destroyed, so each
 * is declared after the TempDir it lies in.
 */
#include "Exception.h"
#include "ReportFileFormat.h"
#include "SampleReport.h"
#include "TRPPrinter.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace reportpack;
namespace fs = std::filesystem;
using testsupport::FileSizeLimit;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// A finished printer holding a small report with every kind of item and paper.
void MakeReport(TRPPrinter& printer) {
    // The accents, dashes and curly quotes take several bytes each in UTF-8, so a title length
    // counted in characters would not lead PageCountAt to the page count.
    printer.BeginDoc("Relevé été 2024 — “spécial”", QPageSize(QPageSize::Letter),
                     QPageLayout::Landscape, 4);
    TRPPage& first = printer.NewPage();
    first.SetFont(TRPFont{"Serif", 14, 700, true});
    first.SetTextColor(0xff102030);
    first.TextOut(72, 72, "Première ligne, accentuée : é à ç œ €");
    first.SetPen(0x80ff0000, 0.25);
    first.Line(72, 80, 500, 80.5);
    first.SetBrush(0xffeeeeee);
    first.Rectangle(QRectF(72, 100, 200, 50));
    first.SetNoPen();
    first.Rectangle(QRectF(300, 100, 20, 20));
    // The alpha of 200 makes the picture translucent, so a round trip that lost transparency would
    // render differently. RefusesDamagedFiles also relies on this picture to find a PNG in the
    // saved bytes.
    QImage picture(6, 3, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 128, 255, 200));
    first.Image(QRectF(400, 100, 60, 30), picture);
    SampleReport::DrawPage(printer.NewPage(QPageSize(QPageSize::A4), QPageLayout::Portrait), 2, 4);
    printer
        .NewPage(
            QPageSize(QSizeF(300.5, 1234.25), QPageSize::Point, QString(), QPageSize::ExactMatch),
            QPageLayout::Portrait)
        .TextOut(10, 20, "");
    // A page without a single item, closed by EndDoc.
    printer.NewPage(QPageSize(QPageSize::A5), QPageLayout::Landscape);
    printer.EndDoc();
}

// Draws at one pixel per point, rounded to whole pixels. The white fill is needed because a new
// QImage holds undefined pixels, which would make two renderings of equal pages differ.
QImage Render(const TRPPage& page) {
    const QSizeF size = page.SizePoints();
    QImage image(size.toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    page.Paint(painter, QRectF(QPointF(0, 0), size));
    return image;
}

// The file name is fixed, so a second call with the same folder writes over the first file. The
// printer must be finished, as Save does nothing otherwise.
std::string Saved(TRPPrinter& printer, const TempDir& dir) {
    const std::string path = dir / "report.rpf";
    printer.Save(path);
    return ReadFile(path);
}

// The bytes with their checksum made right again, so only the change itself is judged.
std::string Reseal(std::string bytes) {
    // The last four bytes are the checksum of everything before them. The input must have at least
    // four bytes, or this subtraction wraps round.
    const std::size_t body = bytes.size() - 4;
    const std::uint32_t crc =
        ReportFileFormat::Crc32(reinterpret_cast<const unsigned char*>(bytes.data()), body);
    // Lowest byte first: a checksum of 0x11223344 is stored as 44 33 22 11.
    for (int i = 0; i < 4; ++i) {
        bytes[body + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (8 * i));
    }
    return bytes;
}

// Overwrites four bytes in place, lowest first, so nothing behind them moves. The string must
// already reach to at + 4.
void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
}

// Where the title's length and the page count stand in a file.
constexpr std::size_t TitleAt = 12;
// Reads the title's length in bytes and steps over it: a 5-byte title puts the page count at 12 +
// 4 + 5 = 21. Call it before the length is patched, since it trusts what it reads.
std::size_t PageCountAt(const std::string& bytes) {
    // Read as unsigned, because a plain char of 0x80 or more may be negative and would spoil the
    // combined length.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::uint32_t length = b[TitleAt] | (b[TitleAt + 1] << 8) | (b[TitleAt + 2] << 16) |
                                 (std::uint32_t{b[TitleAt + 3]} << 24);
    return TitleAt + 4 + length;
}

} // namespace

// Save then load gives the same pages, drawn identically, and the paper of the first page.
TEST(ReportFile, SaveThenLoadGivesTheSamePages) {
    TempDir dir;
    TRPPrinter original;
    MakeReport(original);
    const std::string bytes = Saved(original, dir);

    TRPPrinter loaded;
    loaded.Load(dir / "report.rpf");
    EXPECT_TRUE(loaded.Finished());
    EXPECT_EQ(loaded.Title(), original.Title());
    ASSERT_EQ(loaded.PageCount(), 4);
    EXPECT_EQ(loaded.PaperSize().id(), QPageSize::Letter);
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const TRPPage& a = *original.Page(n);
        const TRPPage& b = *loaded.Page(n);
        // Equivalent means the same size whatever the id, so the id is compared separately.
        EXPECT_TRUE(a.PageSize().isEquivalentTo(b.PageSize()));
        EXPECT_EQ(a.PageSize().id(), b.PageSize().id());
        EXPECT_EQ(a.SizePoints(), b.SizePoints());
        EXPECT_EQ(a.Orientation(), b.Orientation());
        EXPECT_EQ(a.Fonts(), b.Fonts());
        EXPECT_EQ(a.Items().size(), b.Items().size());
        EXPECT_EQ(Render(a), Render(b));
    }
    // Every value survived: the loaded report saves to the same bytes.
    TempDir again;
    // Comparing bytes also covers values not checked above by name, such as pen widths. It needs
    // the same report to give the same bytes on each save, so nothing like a time of writing may
    // go into the file.
    EXPECT_EQ(Saved(loaded, again), bytes);
}

// Every paper size Qt knows, in both orientations, comes back as itself.
TEST(ReportFile, KeepsEveryPaperSize) {
    TempDir dir;
    TRPPrinter printer;
    printer.BeginDoc("Papers");
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        // Custom lies among the numbered ids but has no size of its own, so it cannot make a page.
        // The parity of the id picks the orientation: 0 is portrait, 1 landscape.
        if (id != QPageSize::Custom) {
            printer.NewPage(QPageSize(static_cast<QPageSize::PageSizeId>(id)),
                            id % 2 == 0 ? QPageLayout::Portrait : QPageLayout::Landscape);
        }
    }
    printer.EndDoc();
    printer.Save(dir / "papers.rpf");
    TRPPrinter loaded;
    loaded.Load(dir / "papers.rpf");
    // The count is taken from the printer rather than written out, since the number of sizes
    // depends on the Qt in use.
    ASSERT_EQ(loaded.PageCount(), printer.PageCount());
    for (int n = 1; n <= printer.PageCount(); ++n) {
        EXPECT_EQ(loaded.Page(n)->PageSize().id(), printer.Page(n)->PageSize().id())
            << printer.Page(n)->PageSize().name().toStdString();
        EXPECT_EQ(loaded.Page(n)->Orientation(), printer.Page(n)->Orientation());
    }
}

// A load cancels a generation, drops the report and the hooks; a report without pages
// loads as such.
TEST(ReportFile, LoadCancelsAGenerationAndDropsTheHooks) {
    TempDir dir;
    TRPPrinter empty;
    empty.BeginDoc("");
    empty.EndDoc();
    empty.Save(dir / "empty.rpf");

    // Enough pages that the report is still being generated after one round of events; the check
    // of Busy below makes sure of it.
    SampleReport report(200);
    report.Generate();
    TRPPrinter& printer = *report.ReportPrinter();
    printer.OnPrintSetup = [] {};
    printer.OnExport = [](TRPExportFilter&) {};
    QCoreApplication::processEvents();
    ASSERT_TRUE(printer.Busy());
    printer.Load(dir / "empty.rpf");
    EXPECT_TRUE(printer.Finished());
    EXPECT_EQ(printer.PageCount(), 0);
    EXPECT_EQ(printer.Title(), "");
    EXPECT_FALSE(printer.OnPrintSetup);
    EXPECT_FALSE(printer.OnExport);
    // There is no first page to take the paper from, and A4 is what is expected then.
    EXPECT_EQ(printer.PaperSize().id(), QPageSize::A4);
    // Generation advances through the event loop, so a report that was not really cancelled would
    // get the chance to add pages here.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(report.Generating());
    EXPECT_EQ(printer.PageCount(), 0) << "the cancelled report went on making pages";
}

// Damaged and foreign files are refused with a clear error naming the file, and the printer
// is left without a report.
TEST(ReportFile, RefusesDamagedFiles) {
    TempDir dir;
    TRPPrinter source;
    MakeReport(source);
    const std::string good = Saved(source, dir);
    // Both offsets are found once in the good bytes and hold for the copies below, which are
    // patched in place or lengthened only near the end.
    const std::size_t pagesAt = PageCountAt(good);
    const std::size_t pngAt = good.find("\x89PNG");
    ASSERT_NE(pngAt, std::string::npos);

    struct Case {
        std::string name;
        std::string bytes;
        std::string message; // after "File <path> "
    };
    std::vector<Case> cases;
    const std::string damaged = "is damaged (";
    cases.push_back({"empty", "", "is not a report file"});
    // Not resealed, yet the expected message is not about the checksum: the magic has to be judged
    // first.
    cases.push_back({"wrong magic", "PK\x03\x04" + good.substr(4), "is not a report file"});
    cases.push_back({"text file", "Page 1\nPage 2\n", "is not a report file"});
    {
        std::string b = good;
        // Byte 8 holds the version. A higher one is reported as a newer program's file, while 0
        // counts as damage.
        b[8] = 2;
        cases.push_back({"future version", Reseal(b),
                         "was written by a newer version of the program (report file version 2)"});
        b[8] = 0;
        cases.push_back({"version 0", Reseal(b), damaged});
    }
    {
        std::string b = good;
        // XOR with a value other than 0 is sure to change the byte. It is left unsealed, so the
        // checksum is what must catch it.
        b[good.size() / 2] = static_cast<char>(b[good.size() / 2] ^ 0x55);
        cases.push_back({"flipped byte", b, damaged + "its checksum"});
    }
    {
        std::string b = good;
        PutU32(b, pagesAt, 0xffffffffu);
        cases.push_back({"page count beyond the file", Reseal(b), damaged + "too many pages"});
        // The report has 4 pages, so 5 is low enough to pass the limit on the count, and the
        // reader runs out of data looking for the fifth.
        PutU32(b, pagesAt, 5);
        cases.push_back({"one page more than there is", Reseal(b), damaged + "it ends inside"});
    }
    {
        std::string b = good;
        // 60000 is within the cap on titles but beyond the end of the file, so the sample report
        // must stay smaller than that. The second value fails at the cap itself.
        PutU32(b, TitleAt, 60000);
        cases.push_back({"title length beyond the file", Reseal(b), damaged + "it ends inside"});
        PutU32(b, TitleAt, 0x7fffffffu);
        cases.push_back({"title length beyond its cap", Reseal(b), damaged + "too long a title"});
    }
    {
        std::string b = good;
        // The first byte of the title's text; 0xff occurs nowhere in valid UTF-8.
        b[TitleAt + 4] = static_cast<char>(0xff);
        cases.push_back({"invalid UTF-8 title", Reseal(b), damaged + "a title that is not UTF-8"});
    }
    {
        std::string b = good;
        // A PNG has 8 bytes of signature, 4 of chunk length and 4 of chunk name before the width,
        // which is stored highest byte first. The width of 6 becomes 0x7f000006, over two thousand
        // million pixels.
        b[pngAt + 16] = 0x7f; // width
        cases.push_back({"huge image header", Reseal(b), damaged + "an image"});
    }
    {
        std::string b = good;
        // Put in front of the checksum, so that after resealing the two bytes belong to the
        // checked body and only their position is wrong.
        b.insert(b.size() - 4, "xx");
        cases.push_back({"bytes after the last page", Reseal(b), damaged + "bytes after"});
    }
    // The cuts are not resealed, and the expected text stops at the bracket, leaving open which
    // check refuses each one.
    for (std::size_t cut = 64; cut < good.size(); cut += 64) {
        cases.push_back({"truncated at " + std::to_string(cut), good.substr(0, cut), damaged});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "damaged.rpf";
        WriteFile(path, c.bytes);
        TRPPrinter printer;
        // The printer starts with a finished report and a hook, so the checks after the failed
        // load show that both were cleared.
        MakeReport(printer);
        printer.OnPrintSetup = [] {};
        try {
            printer.Load(path);
            ADD_FAILURE() << "loaded";
        } catch (const platform::Exception& error) {
            const std::string expected = "File " + path + " " + c.message;
            // Only the start of the message is compared, which lets a case give just the part that
            // matters.
            EXPECT_EQ(std::string(error.what()).substr(0, expected.size()), expected)
                << error.what();
        }
        EXPECT_EQ(printer.State(), TRPPrinterState::Ready);
        EXPECT_EQ(printer.PageCount(), 0);
        EXPECT_EQ(printer.Title(), "");
        EXPECT_FALSE(printer.OnPrintSetup);
    }

    TRPPrinter printer;
    // Opening a pipe for reading normally waits for a writer, so a load that did not guard against
    // this would hang here.
    ASSERT_EQ(::mkfifo((dir / "pipe.rpf").c_str(), 0600), 0);
    for (const std::string& path : {dir / "missing.rpf", dir.Path().string(), dir / "pipe.rpf"}) {
        try {
            printer.Load(path);
            ADD_FAILURE() << "loaded " << path;
        } catch (const platform::Exception& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot open file " + path);
        }
        EXPECT_EQ(printer.State(), TRPPrinterState::Ready);
    }
}

// Save acts only when finished.
TEST(ReportFile, SavesOnlyAFinishedReport) {
    TempDir dir;
    TRPPrinter printer;
    printer.Save(dir / "ready.rpf");
    printer.BeginDoc("Busy");
    printer.NewPage();
    printer.Save(dir / "busy.rpf");
    // Covers both saves above, the one when ready and the one when busy: neither throws and
    // neither leaves a file.
    EXPECT_TRUE(fs::is_empty(dir.Path()));
    printer.EndDoc();
    printer.Save(dir / "done.rpf");
    EXPECT_TRUE(fs::exists(dir / "done.rpf"));
}

namespace {

bool SetImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    // The flags are written back only if they could be read; otherwise the folder's other flags
    // would be lost. Setting this one needs a privilege and a file system that supports it, hence
    // the result.
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// A folder this process cannot write into: closed by its mode, or immutable for root.
class ClosedFolder {
public:
    explicit ClosedFolder(const std::string& path) : path_(path) {
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec);
        // Root may write whatever the mode says, so for root this still succeeds and the immutable
        // flag is tried. An ordinary user is already shut out and skips it.
        if (::access(path.c_str(), W_OK) == 0) {
            immutable_ = SetImmutable(path, true);
        }
        closed_ = ::access((path + "/.").c_str(), W_OK) != 0 || immutable_;
    }
    ~ClosedFolder() {
        // The flag has to go first, since the mode of an immutable folder cannot be changed.
        if (immutable_) {
            SetImmutable(path_, false);
        }
        fs::permissions(path_, fs::perms::owner_all);
    }
    bool Closed() const { return closed_; }

private:
    std::string path_;
    bool immutable_ = false;
    bool closed_ = false;
};

// A tiny tmpfs, where a report of a few hundred kilobytes does not fit.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& path) : path_(path) {
        fs::create_directories(path);
        // Mounting needs privileges; without them the folder stays an ordinary one and Mounted
        // tells the test to skip.
        mounted_ = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(path_.c_str(), MNT_DETACH);
        }
    }
    bool Mounted() const { return mounted_; }

private:
    std::string path_;
    bool mounted_ = false;
};

// Sorted because a directory is listed in no particular order. Hidden files are included, so a
// temporary file with a leading dot is noticed too.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// A save that fails keeps an existing file as it was, leaves no temporary file behind and
// says which file it could not create.
TEST(ReportFile, FailedSaveKeepsTheOldFile) {
    TRPPrinter printer;
    printer.BeginDoc("Big");
    for (int n = 1; n <= 300; ++n) {
        SampleReport::DrawPage(printer.NewPage(), n, 300);
    }
    printer.EndDoc();
    const std::string old = "the old report";

    // The folder must hold exactly the names in before once the save has been refused.
    const auto expectRefused = [&](const std::string& folder, const std::string& target,
                                   const std::vector<std::string>& before) {
        try {
            printer.Save(target);
            ADD_FAILURE() << "saved";
        } catch (const platform::Exception& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot create file " + target);
        }
        EXPECT_EQ(Entries(folder), before) << "a temporary file was left, or one went";
    };

    {
        SCOPED_TRACE("folder not writable");
        TempDir dir;
        WriteFile(dir / "r.rpf", old);
        // The old file is written first, as nothing can be created here afterwards. Closing the
        // folder bars new, renamed and removed entries but not writing into the existing file, so
        // a save that wrote straight into it would be caught.
        ClosedFolder closed(dir.Path().string());
        if (closed.Closed()) {
            expectRefused(dir.Path().string(), dir / "r.rpf", {"r.rpf"});
        } else {
            ADD_FAILURE() << "could not close a folder for writing";
        }
        EXPECT_EQ(ReadFile(dir / "r.rpf"), old);
    }
    {
        SCOPED_TRACE("target is a folder");
        TempDir dir;
        fs::create_directory(dir / "r.rpf");
        WriteFile(dir / "r.rpf/inside", old);
        expectRefused(dir.Path().string(), dir / "r.rpf", {"r.rpf"});
        EXPECT_EQ(ReadFile(dir / "r.rpf/inside"), old);
        // The parent folder does not exist, and the unchanged listing shows that it was not
        // created either.
        expectRefused(dir.Path().string(), dir / "missing/r.rpf", {"r.rpf"});
    }
    {
        SCOPED_TRACE("file size limit");
        TempDir dir;
        WriteFile(dir / "r.rpf", old);
        {
            FileSizeLimit limit(4096);
            expectRefused(dir.Path().string(), dir / "r.rpf", {"r.rpf"});
        }
        EXPECT_EQ(ReadFile(dir / "r.rpf"), old);
    }
    {
        SCOPED_TRACE("disk full");
        TempDir dir;
        SmallDisk disk(dir / "disk");
        if (!disk.Mounted()) {
            // The skip returns from the whole test, so this block has to stay the last one.
            GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
        }
        WriteFile(dir / "disk/r.rpf", old);
        expectRefused(dir / "disk", dir / "disk/r.rpf", {"r.rpf"});
        EXPECT_EQ(ReadFile(dir / "disk/r.rpf"), old);
    }
}

// A save over an existing file replaces it whole and keeps its permissions.
TEST(ReportFile, SaveReplacesAnExistingFile) {
    TempDir dir;
    const std::string path = dir / "r.rpf";
    WriteFile(path, "old");
    // Mode 0640 is neither the 0600 of a file from mkstemp nor the 0644 usual under a umask of
    // 022, so finding it afterwards shows that it was carried over.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    TRPPrinter printer;
    MakeReport(printer);
    printer.Save(path);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    TRPPrinter loaded;
    loaded.Load(path);
    EXPECT_EQ(loaded.PageCount(), 4);
    EXPECT_EQ(Entries(dir.Path().string()), std::vector<std::string>{"r.rpf"});
}
