#pragma once

// The waybill window of one carrier, the same class for every carrier over its definition: the
// picture of the carrier's paper waybill with one box per field where the field is printed, the
// offset frame, the print buttons and the direct-print preview tab. Its object name is "Frm_"
// followed by the carrier name. A new window is made for every opening and shown modally
// (openWaybillWindow); what it shows lives in its boxes, nothing of it outlasts the window but a
// saved layout and the records of its prints.
//
// The rules live beside it: WaybillSources (what fills the boxes), LayoutTable (the stored
// layout), DirectPrint (printing and its record), WaybillDocumentPrint (printing through the
// carrier's template). The window reads boxes, calls one of them per
// action and shows the result or the refusal through the message seam.
//
// Calibration (moving and resizing boxes over the picture) is a controller of its own working on
// this window as its host (WaybillCalibration). Geometry is kept in twips, fractions included:
// boxGeometry reads a box's place as printing and the layout save use it, setBoxGeometry places a
// box; a box moved on screen by other means is read from its widget.

#include "platform/db/Session.h"
#include "waybill/DirectPrintLayout.h"
#include "waybill/WaybillBatch.h"
#include "waybill/WaybillCalibration.h"
#include "waybill/carriers/CarrierDefinition.h"

#include <QDialog>
#include <QHash>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace waybill {

class WaybillDocumentPrint;
class WaybillPreview;

class WaybillWindow : public QDialog, public CalibrationHost, private BatchHost {
    Q_OBJECT
public:
    explicit WaybillWindow(
        const CarrierDefinition& carrier, const platform::Session& session, QWidget* parent = nullptr);
    ~WaybillWindow() override;

    const CarrierDefinition& carrier() const { return m_carrier; }

    // A field's box ("Text_" or "Combo_" + field name), or nullptr for a name the carrier lacks.
    QWidget* box(const QString& field) const override;
    // A box's text as printing and the record read it: for a combo box the text of its edit field.
    QString boxText(const QString& field) const;
    void setBoxText(const QString& field, const QString& text);
    // A box's Left, Top, Width and Height in twips on Picture1.
    BoxGeometry boxGeometry(const QString& field) const override;
    void setBoxGeometry(const QString& field, const BoxGeometry& geometry) override;
    // The same for the proxy Text_Add(index) of a combo box.
    BoxGeometry proxyGeometry(int index) const override;
    void setProxyGeometry(int index, const BoxGeometry& geometry) override;
    // What calibration works on: Picture1, XPButton_WeiTiao, XPFrame2, Text_Add(index).
    QWidget* picture() const override;
    QAbstractButton* calibrationSwitch() const override;
    QWidget* offsetFrame() const override;
    QLineEdit* proxyBox(int index) const override;
    WaybillCalibration* calibration() const { return m_calibration; }
    // Every field's place and text, as the direct print and the preview read them.
    WaybillBoxes currentBoxes() const;
    // A control of the carrier's own (CarrierDefinition::extraControls) by name, or nullptr.
    QWidget* extraControl(const QString& name) const;
    // The texts of the carrier's own boxes, by name.
    ExtraTexts extraTexts() const;
    // Whether a template print may go ahead: the carrier's refusal, if any, is shown and false
    // returned. The template print button, and a batch or continue in template mode, ask first.
    bool templatePrintAllowed();
    // How long a template print waits for the word processor after printing.
    std::chrono::milliseconds templateWait() const;

    QTabWidget* SSTab1 = nullptr;
    QLabel* Picture1 = nullptr;
    // The proxies of the combo boxes, by proxy index; null where the carrier has none.
    std::array<QLineEdit*, 4> Text_Add {};
    QGroupBox* XPFrame3 = nullptr;
    QTreeWidget* ListView2 = nullptr;
    QGroupBox* XPFrame2 = nullptr;
    QLineEdit* Allup = nullptr;
    QLineEdit* Allleft = nullptr;
    QScrollBar* VScroll1 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    // Label3(0) and Label3(2) show the offsets, Label3(4) and Label3(5) name them.
    std::array<QLabel*, 6> Label3 {};
    QGroupBox* XPFrame4 = nullptr;
    std::array<QRadioButton*, 2> XPRadPrint {};
    QPushButton* XPBut打印预览 = nullptr;
    std::array<QPushButton*, 2> XPBut单件打印 {};
    QPushButton* XPBut位置调整 = nullptr;
    QPushButton* XPBu批量选择 = nullptr;
    QPushButton* XPBut批量打印 = nullptr;
    QPushButton* XPBut暂停 = nullptr;
    QPushButton* XPButStop = nullptr;
    QGroupBox* XPFrame1 = nullptr;
    QPushButton* XPButton_WeiTiao = nullptr;
    QPushButton* XPButton_BaoCWT = nullptr;
    QPushButton* XPButton1 = nullptr;
    QPushButton* Comd_printwork = nullptr;
    WaybillPreview* Picture2 = nullptr;

    // The handlers are plain members (moc reads no Chinese names).
    // Applies the layout table to the boxes, the proxies and the offset controls.
    void XY_Load();
    // Prints the waybill directly, records it and empties the cleared boxes. Returns whether it
    // printed (false after a refusal or a failure, which it has shown).
    bool direct_print();
    // Draws the preview on Picture2.
    void grid_printYL();
    // Prints the waybill of the boxes the way the print mode chooses at this moment: through the
    // template when XPRadPrint(0) is selected, else directly. Batch printing prints every row so.
    void printInMode();
    void XPRadPrint_Click(int index);
    void XPBut单件打印_Click(int index);
    // Fills temp.docx and opens it in the desktop's word processor; nothing is printed or stored.
    void XPBut打印预览_Click();
    // Opens the operator's copy of the template itself in the desktop's word processor.
    void XPBut位置调整_Click();
    void XPButton_BaoCWT_Click();
    void XPButton1_Click();
    void XPBu批量选择_Click();
    void closeBatchList();
    void XPBut批量打印_Click();
    void XPBut暂停_Click();
    void XPButStop_Click();
    const WaybillBatch& batch() const { return *m_batch; }
    // While a print or a batch pass runs, closing waits for its end (a pass is stopped first).
    void reject() override;
    // How long LibreOffice may take to print one waybill through the template.
    std::chrono::milliseconds officeTimeLimit;

protected:
    // The template print of the boxes' waybill, or its preview while bPreview is set. A print goes
    // on after the call returns, while LibreOffice works and then for the carrier's wait; the
    // window's document run ends once the record is stored and the boxes are emptied, or once the
    // failure has been shown.
    virtual void word_print();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Box {
        const WaybillField* field = nullptr;
        QWidget* widget = nullptr;
        QComboBox* combo = nullptr; // the widget, when the box is a combo box
        BoxGeometry geometry;
    };

    void buildControls();
    void buildFieldBoxes();
    void buildOffsetFrame();
    void buildButtons();
    void fitPrintModeFrame();
    void Form_Load();
    void fillLists();
    void fillSenderDefaults();
    void applyInputColours();
    // A mouse click into a text box, or the choice of a list entry of a combo box.
    void boxClicked(const QString& field);
    void runPicker(const RowSource& picker);
    void lookUpCompany(const RowSource& lookUp);
    void VScroll1_Change(int value);
    void HScroll1_Change(int value);
    void offsetBoxChanged(QLineEdit* box, QLabel* label, QScrollBar* bar);
    void clearAfterPrint();
    // Runs `work` as the window's one document run; does nothing and returns false while one runs.
    // The run ends when `work` returns, unless it went on (holdDocumentRun) until endDocumentRun();
    // `after` runs as it ends.
    bool runDocument(const std::function<void()>& work, std::function<void()> after = {});
    void holdDocumentRun() { m_documentHeld = true; }
    void endDocumentRun();
    void templatePrintEnded(bool printed, const QString& failure);
    void recordTemplatePrint();
    void showTemplateFailure(const QString& description);
    // Starts the LibreOffice that template prints go to, so that the first finds it ready; the
    // caption says it is starting until it has.
    void startOffice();
    // Closes the window when a close waited for a run or a pass that has ended now.
    void closeIfAsked();
    void updatePrintControls();

    int batchRowCount() const override;
    bool batchRowTicked(int row) const override;
    BatchReceiver batchRow(int row) const override;
    void printBatchRow(const BatchReceiver& receiver, std::function<void()> done) override;
    void batchStarted() override;
    void batchMessage(const QString& text) override;
    void batchCompleted() override;
    void batchChanged() override;

    const CarrierDefinition& m_carrier;
    QHash<QString, Box> m_boxes;
    std::array<BoxGeometry, 4> m_proxyGeometry {};
    WaybillCalibration* m_calibration = nullptr;
    std::unique_ptr<WaybillBatch> m_batch;
    // The goods boxes' texts when the batch started, printed on every row.
    QHash<QString, QString> m_batchGoods;
    bool m_documentRun = false;
    bool m_documentHeld = false;
    std::function<void()> m_afterRun;
    bool m_closeAsked = false;
    bool m_batchListOpen = false;
    // Whether the single print of the current document run reached the printer: only then does
    // the caption say the print is done.
    bool m_runPrinted = false;
    // True from a click on 打印预览 until its template run has ended.
    bool bPreview = false;
    WaybillDocumentPrint* m_documentPrint = nullptr;
    // The wait after a template print has gone to the printer ("templateWait").
    QTimer* m_templateWait = nullptr;
    QHash<QString, QWidget*> m_extras;
    // The session whose shared connection this window reads and writes.
    const platform::Session& m_session;
};

// Opens a new waybill window of the carrier modally over `parent` and returns when it has closed.
void openWaybillWindow(const CarrierDefinition& carrier, const platform::Session& session, QWidget* parent = nullptr);

} // namespace waybill
