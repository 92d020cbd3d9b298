// A fresh database with the 圆通速递 tables and helpers that open and fill the waybill window.
#pragma once

// A fresh database with the 圆通速递 tables, the two input colours set, the pickers scripted and
// every print going to PDF files in the data folder, and helpers that open the waybill window and
// fill the tables it reads.

#include "platform/db/Database.h"
#include "report/PrinterSource.h"
#include "support/AppFixture.h"
#include "waybill/ExpressPrintSettings.h"
#include "waybill/WaybillSchema.h"
#include "waybill/WaybillWindow.h"
#include "waybill/carriers/Carriers.h"

#include <QComboBox>
#include <QDir>
#include <QHash>
#include <QPlainTextEdit>
#include <QTest>
#include <QVariant>

#include <memory>

namespace waybilltest {

constexpr qint64 SenderColour = 0xE0F0E0; // RGB 224, 240, 224
constexpr qint64 ReceiverColour = 0xF0E0E0; // RGB 224, 224, 240

class WaybillWindowFixture : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        waybill::saveInputColor(testsupport::session().database(), waybill::InputSide::Sender, SenderColour);
        waybill::saveInputColor(testsupport::session().database(), waybill::InputSide::Receiver, ReceiverColour);
        m_pdfFolder = home() + QStringLiteral("/printed");
        QDir().mkpath(m_pdfFolder);
        installPrinters(std::make_shared<report::PdfPrinterSource>(m_pdfFolder, QStringList { QStringLiteral("PDF") }));
    }

    void TearDown() override
    {
        window.reset();
        report::setPrinterSource(nullptr);
        AppFixture::TearDown();
    }

    void installPrinters(std::shared_ptr<report::PdfPrinterSource> source)
    {
        printers = source;
        report::setPrinterSource(source);
    }

    // The carrier whose window open() opens: 圆通速递 unless a test chooses another with
    // useCarrier(), or a fixture of another carrier's tests overrides it.
    virtual const waybill::CarrierDefinition& carrier() const { return *m_windowCarrier; }
    void useCarrier(const waybill::CarrierDefinition& carrier) { m_windowCarrier = &carrier; }
    db::Database& database() { return db(); }

    waybill::WaybillWindow& open()
    {
        window = std::make_unique<waybill::WaybillWindow>(carrier(), session());
        window->show();
        return *window;
    }

    // Opens the window of `c`, closing the one open.
    waybill::WaybillWindow& openFor(const waybill::CarrierDefinition& c)
    {
        window.reset();
        useCarrier(c);
        return open();
    }

    QString text(const QString& field) const { return window->boxText(field); }

    // Every field's text in the open window, by field name.
    QHash<QString, QString> boxTexts() const
    {
        QHash<QString, QString> texts;
        for (const waybill::WaybillField& field : carrier().fields)
            texts.insert(field.name, window->boxText(field.name));
        return texts;
    }

    // The files printed so far.
    QStringList printedFiles() const { return QDir(m_pdfFolder).entryList({ QStringLiteral("*.pdf") }, QDir::Files); }
    QComboBox* combo(const QString& field) const { return qobject_cast<QComboBox*>(window->box(field)); }

    // A mouse click into a box, as on the waybill (a multi-line box takes it in its viewport).
    static void clickBox(QWidget* box)
    {
        QWidget* target = box;
        if (auto* edit = qobject_cast<QPlainTextEdit*>(box))
            target = edit->viewport();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
    }

    // Chooses the list entry `entry` of a combo box as the operator does, which runs its click.
    void chooseEntry(const QString& field, const QString& entry)
    {
        QComboBox* list = combo(field);
        const int index = list->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    void setSenderDefault(const QString& column, const QVariant& value)
    {
        db::exec(database(), QStringLiteral("UPDATE Basic_beizhu SET %1 = ?").arg(waybill::quotedIdentifier(column)),
            { value });
    }

    // One row of a table, the columns named (Null where not given).
    void insertRow(const QString& table, const QHash<QString, QVariant>& columns)
    {
        QStringList names;
        QVariantList values;
        for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
            names << waybill::quotedIdentifier(it.key());
            values << it.value();
        }
        db::exec(database(),
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(waybill::quotedIdentifier(table), names.join(QStringLiteral(", ")),
                    QStringLiteral("?, ").repeated(values.size() - 1) + QStringLiteral("?")),
            values);
    }

    // One order row with the address-book columns the look-up reads.
    void addOrder(const QHash<QString, QVariant>& columns) { insertRow(QStringLiteral("Basic_Khgl"), columns); }

    int recordCount()
    {
        return db::scalar(database(),
            QStringLiteral("SELECT count(*) FROM %1").arg(waybill::quotedIdentifier(carrier().recordTable())))
            ->toInt();
    }

    // The layout table's rows replaced by these, each a letter and its values by column name.
    void writeLayoutRows(const std::vector<std::pair<QString, QHash<QString, QVariant>>>& rows)
    {
        database().execute(QStringLiteral("DELETE FROM %1").arg(waybill::quotedIdentifier(carrier().layoutTable())));
        for (const auto& [letter, values] : rows) {
            QHash<QString, QVariant> row = values;
            row.insert(QStringLiteral("XY"), letter);
            insertRow(carrier().layoutTable(), row);
        }
    }

    const waybill::CarrierDefinition* m_windowCarrier = &waybill::carriers::圆通速递();
    std::unique_ptr<waybill::WaybillWindow> window;
    std::shared_ptr<report::PdfPrinterSource> printers;
    QString m_pdfFolder;
};

} // namespace waybilltest
