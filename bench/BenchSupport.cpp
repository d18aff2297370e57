#include "BenchSupport.h"

#include "AccessPassword.h"
#include "Application.h"
#include "Exq7120a.h"
#include "Exq7120b.h"
#include "FileSystem.h"
#include "ProgramIdentity.h"
#include "Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bench {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPassword = "BENCH";

} // namespace

BenchEnvironment::BenchEnvironment(const std::string& serverLine) {
    char pattern[] = "/tmp/ziru-bench.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    folder_ = pattern;
    for (const char* sub : {"/config", "/data", "/runtime", "/aliases", "/work"}) {
        fs::create_directories(folder_ + sub);
    }
    fs::permissions(folder_ + "/runtime", fs::perms::owner_all);
    ::setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (folder_ + "/runtime").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::ofstream(folder_ + "/work/ffserver.in", std::ios::binary) << serverLine << "\r\n";
    fs::current_path(folder_ + "/work");
}

BenchEnvironment::~BenchEnvironment() {
    std::error_code error;
    fs::current_path("/", error);
    fs::remove_all(folder_, error);
}

namespace {

void Choose(QComboBox* list, const std::string& text) {
    const int index = list->findText(QString::fromStdString(text), Qt::MatchExactly);
    if (index < 0) {
        throw std::runtime_error("no item " + text);
    }
    list->setCurrentIndex(index);
    Q_EMIT list->activated(index);
}

// Types the access password into the password dialog once it is up and active, as its user
// would. A dialog that never gets there ends the run's modal windows, so that the window is
// not shown and the benchmark fails instead of waiting for ever.
void TypePasswordWhenAsked(QTimer& timer) {
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(&timer, &QTimer::timeout, [&timer, waited] {
        if (waited->elapsed() > 30000) {
            timer.stop();
            platform::App().Terminate();
            return;
        }
        if (FormPassword == nullptr || QApplication::activeModalWidget() != FormPassword) {
            return;
        }
        if (QApplication::activeWindow() != FormPassword) {
            FormPassword->activateWindow();
            return;
        }
        timer.stop();
        QTest::keyClicks(FormPassword->EditPassword, QString::fromLatin1(kPassword));
        QTest::keyClick(FormPassword->EditPassword, Qt::Key_Return);
    });
    timer.start(5);
}

} // namespace

WindowExport::WindowExport(const std::string& alias, const std::string& table) {
    platform::App().Initialize();
    platform::App().SetTitle(platform::ApplicationName);
    platform::AppSettings()->setValue(
        QStringLiteral("SingleUser/DataFolder"),
        QString::fromStdString(fs::current_path().parent_path().string() + "/aliases"));
    if (!app::MatchesAccessPassword(kPassword)) {
        app::StoreAccessPassword(kPassword);
    }
    FormExport = new TFormExport;
    platform::App().RegisterForm(FormExport);
    FormPassword = new TFormPassword;
    QTimer typist;
    TypePasswordWhenAsked(typist);
    FormExport->show();
    FormExport->activateWindow();
    if (!FormExport->isVisible() || !QTest::qWaitForWindowExposed(FormExport)) {
        throw std::runtime_error("the export window did not come on the screen");
    }
    Choose(FormExport->cboAlias, alias);
    Choose(FormExport->ComboBoxTables, table);
    QApplication::processEvents();
    output_ = platform::ExecutableFolder() + table + ".txt";
}

WindowExport::~WindowExport() {
    delete FormPassword;
    FormPassword = nullptr;
    delete FormExport;
    FormExport = nullptr;
    platform::App().Initialize();
    std::error_code error;
    fs::remove(output_, error);
}

namespace {

// Closes any modal window that comes up while it lives (an error box, a question), keeping
// its texts: an export that asks or fails has nobody to answer it here.
class ModalWatch {
public:
    ModalWatch() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) {
                return;
            }
            for (const QLabel* label : modal->findChildren<QLabel*>()) {
                texts_ += label->text().toStdString() + " ";
            }
            modal->close();
        });
        timer_.start(100);
    }
    const std::string& Texts() const { return texts_; }

private:
    QTimer timer_;
    std::string texts_;
};

} // namespace

std::uintmax_t WindowExport::Run() {
    std::error_code error;
    fs::remove(output_, error);
    ModalWatch watch;
    FormExport->bExporter->click();
    // What the run left for the event loop is handled before the next round starts.
    QApplication::processEvents();
    if (!watch.Texts().empty()) {
        throw std::runtime_error("the export showed a message: " + watch.Texts());
    }
    return fs::file_size(output_, error);
}

MappedFile::MappedFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        throw std::runtime_error("cannot read " + path);
    }
    size_ = static_cast<std::size_t>(status.st_size);
    if (size_ > 0) {
        void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (mapped == MAP_FAILED) {
            ::close(fd);
            throw std::runtime_error("cannot map " + path);
        }
        data_ = static_cast<const char*>(mapped);
    }
    ::close(fd);
}

MappedFile::~MappedFile() {
    if (data_ != nullptr) {
        ::munmap(const_cast<char*>(data_), size_);
    }
}

void AppendLinesOneByOne(const std::string& path, std::string_view bytes) {
    const int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (created < 0 || ::close(created) != 0) {
        throw std::runtime_error("cannot create " + path);
    }
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::size_t size = end == std::string_view::npos ? bytes.size() : end + 1;
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0 || ::write(fd, bytes.data(), size) != static_cast<ssize_t>(size) ||
            ::close(fd) != 0) {
            throw std::runtime_error("cannot append to " + path);
        }
        bytes.remove_prefix(size);
    }
}

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

void ExportRounds(benchmark::State& state, WindowExport& exporter, int rows, RoundsTable& table) {
    const std::string floorPath = fs::path(exporter.OutputPath()).parent_path() / "floor.txt";
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        Round round;
        ResetPeakMemory();
        const Clock::time_point exportStart = Clock::now();
        try {
            bytes = exporter.Run();
        } catch (const std::exception& failure) {
            state.SkipWithError(failure.what());
            break;
        }
        round.exportSeconds = SecondsSince(exportStart);
        round.peakKb = PeakResidentKb();
        {
            const MappedFile written(exporter.OutputPath());
            const std::string_view lines = written.Bytes();
            if (std::count(lines.begin(), lines.end(), '\n') != rows + 1) {
                state.SkipWithError("the export did not write every record");
                break;
            }
            std::error_code error;
            fs::remove(floorPath, error);
            const Clock::time_point floorStart = Clock::now();
            AppendLinesOneByOne(floorPath, lines);
            round.floorSeconds = SecondsSince(floorStart);
        }
        state.SetIterationTime(round.exportSeconds);
        table.Add(rows, round);
    }
    std::error_code error;
    fs::remove(floorPath, error);
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    table.SetCounters(state, rows);
}

void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

} // namespace bench
