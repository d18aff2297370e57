#include "BenchSupport.h"

#include "Application.h"
#include "Exq7120a.h"
#include "FileSystem.h"
#include "ProgramIdentity.h"
#include "Settings.h"
#include "TffTable.h"

#include <QComboBox>
#include <QPushButton>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace bench {

namespace fs = std::filesystem;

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
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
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

} // namespace

WindowExport::WindowExport(const std::string& alias, const std::string& table) {
    platform::App().Initialize();
    platform::App().SetTitle(platform::ApplicationName);
    platform::AppSettings()->setValue(
        QStringLiteral("SingleUser/DataFolder"),
        QString::fromStdString(fs::current_path().parent_path().string() + "/aliases"));
    form_ = new TFormExport;
    Choose(form_->cboAlias, alias);
    Choose(form_->ComboBoxTables, table);
    output_ = platform::ExecutableFolder() + table + ".txt";
}

WindowExport::~WindowExport() {
    delete form_;
    std::error_code error;
    fs::remove(output_, error);
}

std::uintmax_t WindowExport::Run() {
    std::error_code error;
    fs::remove(output_, error);
    form_->bExporter->click();
    return fs::file_size(output_, error);
}

void AppendLinesOneByOne(const std::string& path, const std::vector<std::string>& lines) {
    const int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (created < 0 || ::close(created) != 0) {
        throw std::runtime_error("cannot create " + path);
    }
    for (const std::string& line : lines) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
            ::close(fd) != 0) {
            throw std::runtime_error("cannot append to " + path);
        }
    }
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line + "\n"); // the line keeps its CR; LF restored
    }
    return lines;
}

long PeakResidentKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace bench
