/*
 * Turns the command line into a request, then shows the requested report in a preview window until
 * that window is gone. Parse only checks the arguments and fills a PreviewRequest, without opening
 * the file, and it reports bad usage by throwing. Run takes that request, gets a printer either
 * from a generated sample or from a loaded file, and hands it to the window as a raw pointer. Run
 * keeps ownership throughout, so the printer has to outlive the window.
 */
#include "PreviewCommand.h"

#include "Exception.h"
#include "RPPrev.h"
#include "SampleReport.h"
#include "TRPPrinter.h"
#include "TRPStandardPreviewInterface.h"

#include <QEventLoop>
#include <QPointer>
#include <memory>
#include <ostream>

namespace tools {

namespace {

int SamplePages(const std::string& text) {
    // At most nine digits are let through, so the largest value reaching stoi is 999999999, which
    // fits a 32-bit int. Signs and spaces are refused, while leading zeros pass: "0010" gives 10.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        throw platform::Exception("ziru-preview : « " + text +
                                  " » n'est pas un nombre de pages (0 à " +
                                  std::to_string(PreviewCommand::MaxSamplePages) + ").");
    }
    const int pages = std::stoi(text);
    if (pages > PreviewCommand::MaxSamplePages) {
        throw platform::Exception("ziru-preview : " + text + " pages, c'est trop (" +
                                  std::to_string(PreviewCommand::MaxSamplePages) + " au plus).");
    }
    return pages;
}

} // namespace

const char* PreviewCommand::Usage() {
    return "Usage : ziru-preview FICHIER\n"
           "        ziru-preview --sample N\n"
           "\n"
           "Affiche les pages d'un fichier de rapport (.RPF), ou celles d'un rapport d'exemple\n"
           "de N pages produit pendant l'affichage. Le programme se termine quand la fenêtre\n"
           "est fermée.\n";
}

PreviewRequest PreviewCommand::Parse(const std::vector<std::string>& arguments) {
    PreviewRequest request;
    // Help counts only when alone: "--help x" falls through to the check for a single file and
    // throws.
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        request.help = true;
        return request;
    }
    // Tested before the general count check, so that a lone "--sample" gets its own message
    // instead of being refused as an unknown option.
    if (!arguments.empty() && arguments[0] == "--sample") {
        if (arguments.size() != 2) {
            throw platform::Exception(arguments.size() < 2
                                          ? "ziru-preview : --sample attend un nombre de pages."
                                          : "ziru-preview : un seul nombre de pages est attendu.");
        }
        request.sample = true;
        request.samplePages = SamplePages(arguments[1]);
        return request;
    }
    if (arguments.size() != 1) {
        throw platform::Exception(arguments.empty()
                                      ? "ziru-preview : un fichier de rapport ou --sample N est "
                                        "attendu."
                                      : "ziru-preview : un seul fichier de rapport est attendu.");
    }
    // A file whose name starts with a dash must be given with a path, as in "./-a.RPF".
    if (arguments[0].empty() || arguments[0][0] == '-') {
        throw platform::Exception("ziru-preview : option inconnue « " + arguments[0] + " ».");
    }
    request.file = arguments[0];
    return request;
}

int PreviewCommand::Run(const PreviewRequest& request, std::ostream& errors) {
    // The report (for a sample) owns the printer it generates into.
    std::unique_ptr<reportpack::SampleReport> report;
    // Declared outside the branches so that the printer lives until Run returns, after the event
    // loop has ended.
    std::unique_ptr<reportpack::TRPPrinter> loaded;
    reportpack::TRPPrinter* printer = nullptr;
    if (request.sample) {
        report = std::make_unique<reportpack::SampleReport>(request.samplePages);
        report->Generate();
        printer = report->ReportPrinter();
    } else {
        loaded = std::make_unique<reportpack::TRPPrinter>();
        try {
            loaded->Load(request.file);
        } catch (const std::exception& error) {
            errors << "ziru-preview : " << error.what() << '\n';
            return ExitFailed;
        }
        printer = loaded.get();
    }

    // The program ends when the window, which frees itself once closed, is gone.
    QPointer<TRPStandardPreview> window = TRPStandardPreviewInterface::Show(printer);
    QEventLoop loop;
    // Waiting for destroyed rather than for the close keeps the printer alive while the window is
    // being torn down.
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    return 0;
}

} // namespace tools
