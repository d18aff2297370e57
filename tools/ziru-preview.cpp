// ziru-preview: shows the pages of a report file, or of a live sample report.

#include <QApplication>
#include <QWidget> // before Application.h, which needs it whole

#include "Application.h"
#include "PreviewCommand.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    tools::PreviewRequest request;
    try {
        request = tools::PreviewCommand::Parse(arguments);
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n\n" << tools::PreviewCommand::Usage();
        return tools::PreviewCommand::ExitUsage;
    }
    if (request.help) {
        std::cout << tools::PreviewCommand::Usage();
        return 0;
    }
    QApplication application(argc, argv);
    platform::App().Initialize();
    platform::App().SetTitle("Ziruduverur AV");
    const int code = tools::PreviewCommand::Run(request, std::cerr);
    // The windows the application object owns go while QApplication is still there.
    platform::App().DestroyOwnedForms();
    return code;
}
