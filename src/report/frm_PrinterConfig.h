#pragma once

#include "report/FlexGrid.h"
#include "report/GridPrintSettings.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace report {

class Frm_PicMove;
class UpDown;

// The report print dialog "打印参数设置". A window prints one of its grids as a report by the
// report-print protocol (printReport below does it in one call): create the dialog (it loads its
// defaults and the printer list, and says so when no printer is installed), set MsfGrd, Title1,
// Title2 and PageFoot, show it modally, release it. The dialog previews in Frm_PicMove and prints
// one job per copy on the printer chosen in its list; it stores nothing.
class frm_PrinterConfig : public QDialog {
    Q_OBJECT
public:
    explicit frm_PrinterConfig(QWidget* parent = nullptr);
    ~frm_PrinterConfig() override;

    // The grid to print, set by the caller; read live at every preview and print, never changed.
    QPointer<FlexGrid> MsfGrd;

    // The report's main title, subtitle and custom footer (leading and trailing spaces removed).
    // PageFoot also selects the custom footer option.
    void Title1(const QString& tTitle1);
    void Title2(const QString& tTitle2);
    void PageFoot(const QString& tPageFoot);

    // The settings handed to the report engine (completed by it after a preview or print).
    const GridPrintSettings& settings() const { return m_settings; }

    // The report-print protocol: when the grid holds rows below its header row, sets every
    // column's alignment to columnAlignment and the grid's MergeCells to 1, then shows a new
    // dialog modally with the grid, the title, the subtitle and an empty footer. Returns false
    // (and opens nothing) for a grid without such rows.
    static bool printReport(FlexGrid* grid, const QString& title1, const QString& title2,
        int columnAlignment = flexAlignCenterCenter, QWidget* parent = nullptr);

    // Controls, named as in the report print dialog's design.
    QLabel* Label3;
    QComboBox* Cmb_PrinterName;
    QLabel* Label9;
    QLineEdit* txt_PageWidth;
    QLabel* Label8;
    QLabel* Label1;
    QLineEdit* txt_PrintNumbers;
    UpDown* UD_PrinterNumbers;
    QLabel* Label5;
    QComboBox* Cmb_Orientation;
    QLabel* Label4;
    QComboBox* Cmb_PaperSize;
    QLabel* Label7;
    QLineEdit* txt_PageHeight;
    QLabel* Label10;
    QFrame* Frame1_0;
    QLabel* lbl_Title1;
    QLineEdit* txt_Title1;
    QLabel* Label2;
    QLineEdit* txt_Title2;
    QRadioButton* Opt_PrintFootDefault;
    QRadioButton* OptFootCustomer;
    QLabel* lbl_FootLeft;
    QLineEdit* txt_Foot;
    QGroupBox* Frame2;
    QLabel* lbl_PageCount;
    QLabel* lbl_LCount;
    QLabel* lbl_PCount;
    QLabel* Label6;
    QLineEdit* txt_Printerfiger;
    UpDown* UD_Figer;
    QFrame* Frame1_1;
    QPushButton* Cmd_PrintView;
    QPushButton* Cmd_Ok;
    QPushButton* Cmd_Cancel;

private:
    void buildControls();
    void ResetPrintSettings();
    int FillPrinterList(QComboBox* list);
    std::unique_ptr<QPrinter> FindPrinterByName(const QString& name) const;
    void paperStep();
    void Cmd_Ok_Click();
    void Cmd_PrintView_Click();
    void setBusy(bool busy);

    GridPrintSettings m_settings;
};

} // namespace report
