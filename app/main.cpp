#include "Exq7120.h"

#include <QApplication>
#include <csignal>

int main(int argc, char** argv) {
    // Under a file-size limit a write past it fails ("Disk full") instead of ending the
    // program in the middle of a line.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    return app::RunExq7120();
}
