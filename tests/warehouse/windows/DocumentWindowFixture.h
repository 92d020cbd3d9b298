// Opens the document windows as the program does and hands each to the test while it is open.
#pragma once

// Opens the document windows as the program does (openDocumentWindow, shown modally) and hands
// each to the test while it is open: the dialog script's modal hook shows the window, runs the
// test's steps on it and closes it. The approval prompt is answered by `promptPress` (0: the first
// button, 1: 待批准, 2: 返回, -1: the close box) and what it showed is kept in `prompts`.

#include "platform/accounts/Rights.h"
#include "report/PrinterSource.h"
#include "support/AppFixture.h"
#include "warehouse/documents/RequisitionTestData.h"
#include "warehouse/windows/ApprovalPrompt.h"
#include "warehouse/windows/DocumentWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <deque>
#include <vector>

namespace warehousetest {

// The approval types, in the definitions' order: each opens a new document in DocState::New.
inline std::vector<const warehouse::DocumentTypeDefinition*> approvalTypes()
{
    std::vector<const warehouse::DocumentTypeDefinition*> types;
    for (const warehouse::DocumentTypeDefinition& type : warehouse::documentTypes()) {
        if (type.approvalSave)
            types.push_back(&type);
    }
    return types;
}

class DocumentWindowFixture : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        addRequisitionMasterData(db());
        testsupport::session().signIn(QStringLiteral("admin"), accounts::OrdinaryRights);
        resetDocumentFields();
        warehouse::setDocumentToday([] { return QDate(2026, 3, 5); });
        dialogs.modal = [this](QDialog& dialog) {
            if (auto* prompt = dynamic_cast<Frm_信息提示*>(&dialog)) {
                prompts << prompt->Label1->text();
                promptOffersFirst.push_back(prompt->XPBut批准->isVisibleTo(prompt));
                const int press = promptPresses.empty() ? -1 : promptPresses.front();
                if (!promptPresses.empty())
                    promptPresses.pop_front();
                QPushButton* buttons[] = { prompt->XPBut批准, prompt->XPBut待批准, prompt->XPBut返回 };
                if (press >= 0)
                    buttons[press]->click();
                else
                    prompt->reject();
                return prompt->result();
            }
            auto& window = dynamic_cast<warehouse::DocumentWindow&>(dialog);
            window.show();
            if (steps)
                steps(window);
            window.XPButton3->click();
            return window.result();
        };
    }
    void TearDown() override
    {
        warehouse::setDocumentToday(nullptr);
        report::setPrinterSource(nullptr);
        AppFixture::TearDown();
    }

    // The window fields of every approval type, as a fresh program has them.
    static void resetDocumentFields() { testsupport::program().documentFields = {}; }

    void open(const warehouse::DocumentTypeDefinition& type, warehouse::DocState state,
        std::function<void(warehouse::DocumentWindow&)> onWindow, const warehouse::StoredDocument* stored = nullptr)
    {
        steps = std::move(onWindow);
        warehouse::openDocumentWindow(warehouse::contextOf(testsupport::session(),
                                          testsupport::program().documentColour, testsupport::program().documentFields),
            type, state, stored);
        steps = nullptr;
    }
    void open(warehouse::DocKind kind, warehouse::DocState state,
        std::function<void(warehouse::DocumentWindow&)> onWindow, const warehouse::StoredDocument* stored = nullptr)
    {
        open(warehouse::approvalType(kind), state, std::move(onWindow), stored);
    }

    // Clicks a toolbar entry and runs `onWindow` on the document window it opens, as `open` does.
    void openFromToolbar(QAbstractButton* entry, std::function<void(warehouse::DocumentWindow&)> onWindow)
    {
        bool opened = false;
        steps = [&](warehouse::DocumentWindow& w) {
            opened = true;
            onWindow(w);
        };
        entry->click();
        steps = nullptr;
        EXPECT_TRUE(opened);
    }

    // The stored document `number` of the approval window `kind` as the document query shows it
    // again: warehouse W1, handler 张三, and where the type's list shows a date (not the write-off's)
    // also the department 车间, the approver 王五 and the fixture's day; then the lines stored under
    // the number, with their goods, price, quantity and remark, read from the columns the type's
    // re-opening reads.
    warehouse::StoredDocument storedDocument(warehouse::DocKind kind, const QString& number)
    {
        return storedDocument(warehouse::approvalType(kind), number);
    }
    warehouse::StoredDocument storedDocument(const warehouse::DocumentTypeDefinition& type, const QString& number)
    {
        warehouse::StoredDocument document { number, QStringLiteral("W1"), QStringLiteral("张三"), {}, {}, {}, {}, {},
            {}, {} };
        if (type.reopenColumns->date) {
            document.department = QStringLiteral("车间");
            document.approver = QStringLiteral("王五");
            document.year = QStringLiteral("2026");
            document.month = QStringLiteral("3");
            document.day = QStringLiteral("5");
        }
        db::Statement query = db().prepare(
            QStringLiteral("SELECT 货物编号, %2, %3, 备注, rowid FROM %1 WHERE 单据编号 = ? ORDER BY rowid")
                .arg(type.table(), QString::fromUtf8(type.reopenColumns->price),
                    QString::fromUtf8(type.reopenColumns->quantity)));
        query.bind(1, number);
        std::vector<qint64> rows;
        while (query.step()) {
            document.lines.push_back(
                { query.columnText(0), {}, {}, {}, platform::Decimal::fromUnits(query.columnInt64(1)).toString(),
                    platform::Decimal::fromUnits(query.columnInt64(2)).toString(), query.columnText(3), {} });
            rows.push_back(query.columnInt64(4));
        }
        document.rows = warehouse::loadDocumentLines(db(), type.table(), rows);
        return document;
    }

    static void click(QWidget* box) { QTest::mouseClick(box, Qt::LeftButton); }
    // Puts the focus into `box` and asks the focused box, as the input method's plugins (IBus,
    // Fcitx) do on every focus change and key, whether it takes their text: a candidate window
    // opens only over a box that says yes.
    static bool takesInputMethod(QWidget* box)
    {
        box->window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(box->window()));
        box->setFocus();
        EXPECT_EQ(QGuiApplication::focusObject(), box) << box->objectName().toStdString();
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QGuiApplication::sendEvent(QGuiApplication::focusObject(), &query);
        return query.value(Qt::ImEnabled).toBool();
    }
    // Types any text, one key press per character, as an input method would hand it over.
    static void type(QWidget* box, const QString& text)
    {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(box, &press);
        }
    }

    // Fills a new document as a user does: each goods line by its picker with its quantity typed
    // (into 申请数量 where the type asks for a requested quantity, else into 数量), the warehouse
    // and the handler by their pickers, and the approver by its picker where the type stores one,
    // unless `approver` is false.
    void fillNew(warehouse::DocumentWindow& w, const QStringList& quantities, bool approver = true)
    {
        const warehouse::ApprovalSave& save = *w.type().approvalSave;
        const std::vector<QLineEdit*>& quantityBoxes = save.requested ? w.申请数量 : w.数量;
        EXPECT_GE(quantityBoxes.size(), static_cast<size_t>(quantities.size()));
        for (qsizetype row = 0; row < quantities.size(); ++row) {
            picks.chooseListRow(0);
            click(w.货物编号[static_cast<size_t>(row)]);
            type(quantityBoxes[static_cast<size_t>(row)], quantities[row]);
        }
        picks.chooseListRow(0);
        click(w.存放仓库);
        picks.chooseListRow(0);
        click(w.经办人);
        if (approver && save.approver) {
            picks.chooseListRow(1);
            click(w.客户);
        }
    }

    // The line boxes of `window` (named "column(row)") in the order Tab reaches them, and the same
    // boxes as the form is read: line by line from the top, left to right.
    static std::pair<QStringList, QStringList> lineBoxesByTabAndByPlace(QWidget& window)
    {
        std::vector<QLineEdit*> boxes;
        for (QLineEdit* box : window.findChildren<QLineEdit*>()) {
            if (box->objectName().endsWith(QLatin1Char(')')) && box->focusPolicy() & Qt::TabFocus)
                boxes.push_back(box);
        }
        QStringList byTab;
        for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain()) {
            if (std::find(boxes.begin(), boxes.end(), w) != boxes.end())
                byTab << w->objectName();
        }
        std::sort(boxes.begin(), boxes.end(), [&](QLineEdit* a, QLineEdit* b) {
            const QPoint pa = a->mapTo(&window, QPoint());
            const QPoint pb = b->mapTo(&window, QPoint());
            return std::pair(pa.y(), pa.x()) < std::pair(pb.y(), pb.x());
        });
        QStringList byPlace;
        for (QLineEdit* box : boxes)
            byPlace << box->objectName();
        return { byTab, byPlace };
    }

    std::function<void(warehouse::DocumentWindow&)> steps;
    std::deque<int> promptPresses;
    QStringList prompts;
    std::vector<bool> promptOffersFirst;
};

} // namespace warehousetest
