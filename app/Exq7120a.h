#pragma once

#include "ExportLineBuilder.h"
#include "TRichEdit.h"

#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

class QComboBox;
class QLabel;
class QPushButton;
namespace Ui {
class FormExport;
}
namespace platform {
class TGauge;
class TTextFile;
} // namespace platform
namespace dbclient {
class TffCommsEngine;
class TffSession;
class TffTable;
} // namespace dbclient

// The export window: connects to the server, lists its aliases and their tables, and exports
// the chosen table to "<table>.txt" beside the executable.
class TFormExport : public QWidget {
    Q_OBJECT
public:
    explicit TFormExport(QWidget* parent = nullptr);
    ~TFormExport() override;

    // The window's components, as its layout names them.
    std::unique_ptr<dbclient::TffTable> TableFF;
    std::unique_ptr<dbclient::TffCommsEngine> ffCommsEngine;
    std::unique_ptr<dbclient::TffSession> ffSession;
    QPushButton* bExporter;
    platform::TGauge* Gauge;
    QLabel* Label1;
    QComboBox* cboAlias;
    QLabel* Label2;
    QComboBox* ComboBoxTables;
    platform::TRichEdit RichEdit;

    void bExporterClick(QObject* Sender);
    void FormCreate(QObject* Sender);
    void cboAliasClick(QObject* Sender);
    void ComboBoxTablesClick(QObject* Sender);
    void FormShow(QObject* Sender);

    // The caption of the button, and what it means.
    static const QString CaptionExport;
    static const QString CaptionStop;

protected:
    // The show handler runs before the window is put on the screen.
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const std::string& RecordLine();
    const std::string& HeaderLine();
    void ExportTable();
    void AppendLine(platform::TTextFile& OutputFile, std::string_view Line);

    bool StopRequested = false;
    bool closing_ = false;
    bool centred_ = false;
    std::unique_ptr<TExportLineBuilder> lines_;
    std::unique_ptr<Ui::FormExport> ui_;
};

extern TFormExport* FormExport;

// The chosen item of a list, as the bytes it was listed with; empty when none is chosen.
std::string ChosenText(const QComboBox* list);
