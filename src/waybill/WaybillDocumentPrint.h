#pragma once

// Prints a waybill through the carrier's word-processor template: the operator's copy of the
// template (WaybillTemplate.h) is filled with the texts of the waybill's boxes into a working copy
// of the print's own, and the LibreOffice the program keeps running (ui::startOfficeJob) prints
// that on the default printer, or converts it into the printer's file when the default printer is
// a file (the stand-in printer of the tests). LibreOffice works while the event loop goes on, so
// the window stays live; the outcome arrives through finished(). One print at a time.
//
// No widgets here: the window reads its boxes, calls print() or fillWorkingCopy() (a preview then
// opens temp.docx in the desktop's word processor), shows what is thrown or reported, and on a
// print that reached the printer records the texts that went into the document.

#include <QHash>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <stdexcept>

class QTemporaryDir;

namespace waybill {

struct CarrierDefinition;

// A template print that could not start: the template cannot be made or read, temp.docx cannot
// be written, or there is no printer.
class TemplatePrintError : public std::runtime_error {
public:
    enum class Reason {
        Failed,
        // The working copy is open in the word processor (a preview or an edit left it there).
        WorkingCopyInUse,
    };
    explicit TemplatePrintError(const QString& description, Reason reason = Reason::Failed);
    const QString& description() const { return m_description; }
    Reason reason() const { return m_reason; }

private:
    QString m_description;
    Reason m_reason;
};

class WaybillDocumentPrint : public QObject {
    Q_OBJECT

public:
    // How long LibreOffice may take to print or convert one waybill, its first start included.
    static constexpr std::chrono::milliseconds DefaultTimeLimit { 120000 };

    explicit WaybillDocumentPrint(const CarrierDefinition& carrier, QObject* parent = nullptr);
    ~WaybillDocumentPrint() override;

    // Fills temp.docx in the account folder, the copy a preview opens in the word processor, from the
    // carrier's template with `fieldTexts` (field name -> box text) and returns its path. Throws
    // TemplatePrintError, with WorkingCopyInUse while the word processor has it open.
    QString fillWorkingCopy(const QHash<QString, QString>& fieldTexts) const;

    // Fills a working copy of this print's own and hands it to LibreOffice; finished() follows once
    // LibreOffice has printed it, failed, or run past `timeLimit` (it is then stopped). Returns
    // false and does nothing while a print is running. Throws TemplatePrintError when the print
    // cannot start; finished() does not follow then.
    bool print(const QHash<QString, QString>& fieldTexts, std::chrono::milliseconds timeLimit = DefaultTimeLimit);

    bool isPrinting() const { return m_printing; }
    // The texts of the last print started, as they went into the document: what to record for it,
    // whatever the boxes hold by the time it ends.
    const QHash<QString, QString>& printedTexts() const { return m_printedTexts; }
    // Where the last print started goes on a paper larger than its template's page (the printer
    // has no paper of the page's size and takes no custom size that large), what the caption tells
    // the operator: "运单用A4纸横向打印"; empty otherwise.
    const QString& paperNote() const { return m_paperNote; }
    // The note as the window's caption ends with it: "（运单用A4纸横向打印）", or empty.
    QString paperCaption() const;

signals:
    // `failure` is empty when the print reached the printer (or the stand-in's file).
    void finished(bool printed, const QString& failure);

private:
    void fill(const QHash<QString, QString>& fieldTexts, const QString& target) const;
    void end(bool printed, const QString& failure);

    const CarrierDefinition& m_carrier;
    bool m_printing = false;
    QHash<QString, QString> m_printedTexts;
    QString m_paperNote;
    // The running print's working copy, and where a conversion writes before its file goes to the
    // stand-in printer's file name.
    std::unique_ptr<QTemporaryDir> m_job;
    QString m_outputFile;
};

} // namespace waybill
