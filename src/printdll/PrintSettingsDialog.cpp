/*
 * Lets the user edit a copy of the print settings and the page title. setValues loads the copy and
 * fillControls shows it; takeFromControls reads the typed values back and checks them. Colours and
 * font go into the copy as soon as they are chosen, without passing through a control. The caller
 * reads the copy after the dialog is accepted, so cancelling discards everything.
 */
#include "printdll/PrintSettingsDialog.h"

#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>

namespace quillon {

namespace {
    // The dialog is laid out in dialog units of a 10-point system font: two pixels each way.
    QRect du(int x, int y, int w, int h) { return QRect(x * 2, y * 2, w * 2, h * 2); }

    // Limits the four margins but not the cell indent. At the 600 dpi the printer is set to, 1000
    // units are about 1.67 inches.
    constexpr int MaxMargin = 1000;

    // The pattern also lets through an empty text and numbers of any length, so takeFromControls
    // still has to check the value.
    QLineEdit* digitsEdit(QWidget* parent, const QRect& geometry)
    {
        auto* edit = new QLineEdit(parent);
        edit->setGeometry(geometry);
        // Only digits can be typed, as in a number-only edit box.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        return edit;
    }

    QLabel* label(QWidget* parent, const QString& text, const QRect& geometry)
    {
        auto* l = new QLabel(text, parent);
        l->setGeometry(geometry);
        return l;
    }

    QPushButton* button(QWidget* parent, const QString& text, const QRect& geometry, bool flat)
    {
        auto* b = new QPushButton(text, parent);
        b->setGeometry(geometry);
        b->setFlat(flat);
        // With auto-default off, a focused button does not take over as the dialog's default, so
        // Enter stays with the OK button.
        b->setAutoDefault(false);
        return b;
    }
} // namespace

PrintSettingsDialog::PrintSettingsDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("设置"));
    setFixedSize(du(0, 0, 171, 151).size());

    // Built in tab order.
    leftMarginEdit = digitsEdit(this, du(36, 7, 49, 12));
    topMarginEdit = digitsEdit(this, du(114, 7, 50, 12));
    changeColorButton = button(this, QStringLiteral("更换"), du(118, 40, 46, 13), true);
    lineSpacingList = new QComboBox(this);
    lineSpacingList->setGeometry(du(46, 59, 61, 12));
    // The order of the entries is the stored value: index 0 is single spacing and index 3 is
    // triple, so entries must not be reordered.
    lineSpacingList->addItems({ QStringLiteral("单倍间距"), QStringLiteral("1.5倍间距"), QStringLiteral("双倍间距"),
        QStringLiteral("三倍间距") });
    fontButton = button(this, QStringLiteral("字体..."), du(118, 58, 46, 13), true);
    okButton = button(this, QStringLiteral("确定"), du(21, 129, 45, 14), false);
    okButton->setDefault(true);
    cancelButton = button(this, QStringLiteral("取消"), du(108, 129, 45, 14), false);
    label(this, QStringLiteral("左:"), du(7, 7, 21, 11));
    label(this, QStringLiteral("上:"), du(89, 7, 21, 12));
    label(this, QStringLiteral("背景颜色:"), du(7, 42, 35, 11));
    swatch = new QLabel(this);
    swatch->setGeometry(du(46, 41, 61, 12));
    swatch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The label paints its palette's window colour only when it fills its own background;
    // showSwatch depends on this.
    swatch->setAutoFillBackground(true);
    label(this, QStringLiteral("段落间距:"), du(7, 60, 35, 11));
    gridCheck = new QCheckBox(QStringLiteral("绘制网格"), this);
    gridCheck->setGeometry(du(118, 96, 46, 9));
    label(this, QStringLiteral("页面标题:"), du(7, 78, 38, 9));
    titleEdit = new QLineEdit(this);
    titleEdit->setGeometry(du(46, 76, 118, 12));
    dateCheck = new QCheckBox(QStringLiteral("绘制日期"), this);
    dateCheck->setGeometry(du(46, 95, 42, 10));
    label(this, QStringLiteral("其它:"), du(7, 95, 34, 8));
    rightMarginEdit = digitsEdit(this, du(36, 24, 49, 12));
    bottomMarginEdit = digitsEdit(this, du(114, 24, 50, 12));
    label(this, QStringLiteral("右:"), du(7, 24, 21, 11));
    label(this, QStringLiteral("下:"), du(89, 24, 21, 12));
    label(this, QStringLiteral("文件与网络的左间隔:"), du(7, 112, 79, 8));
    indentEdit = digitsEdit(this, du(118, 110, 46, 12));

    connect(changeColorButton, &QPushButton::clicked, this, &PrintSettingsDialog::OnChangeBackColor);
    connect(fontButton, &QPushButton::clicked, this, &PrintSettingsDialog::OnChooseFont);
    // The clicked signal comes only from the user. A toggled signal would also fire when
    // fillControls sets the box, and would run the handler again from within itself.
    connect(gridCheck, &QCheckBox::clicked, this, &PrintSettingsDialog::OnGridClicked);
    // OK runs the overriding accept, which checks the fields before the dialog may close.
    connect(okButton, &QPushButton::clicked, this, &PrintSettingsDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &PrintSettingsDialog::reject);

    fillControls();
}

void PrintSettingsDialog::setValues(const PrintSettings& settings, const QString& pageTitle)
{
    m_values = settings;
    m_pageTitle = pageTitle;
    fillControls();
}

// Overwrites each field with the copy's value, so typing not yet read by takeFromControls is lost.
void PrintSettingsDialog::fillControls()
{
    indentEdit->setText(QString::number(m_values.cellIndent));
    leftMarginEdit->setText(QString::number(m_values.leftMargin));
    topMarginEdit->setText(QString::number(m_values.topMargin));
    rightMarginEdit->setText(QString::number(m_values.rightMargin));
    bottomMarginEdit->setText(QString::number(m_values.bottomMargin));
    lineSpacingList->setCurrentIndex(m_values.lineSpacing);
    gridCheck->setChecked(m_values.drawGrid);
    titleEdit->setText(m_pageTitle);
    dateCheck->setChecked(m_values.drawDate);
    showSwatch();
}

// Reads the controls into the copy and returns false at the first field that fails. Fields read
// before that one are already stored by then, which does no harm to the caller's settings because
// they are replaced only after OK.
bool PrintSettingsDialog::takeFromControls()
{
    auto take = [this](QLineEdit* edit, int& value, bool ranged) {
        bool ok = false;
        // The conversion fails on an empty text and on a number too large for int, such as
        // 99999999999.
        const int number = edit->text().trimmed().toInt(&ok);
        if (!ok) {
            ui::message(QStringLiteral("请输入一个整数。"), QString(), ui::Icon::Exclamation, ui::Buttons::Ok, this);
        } else if (ranged && (number < 0 || number > MaxMargin)) {
            ui::message(QStringLiteral("请输入一个介于 0 和 %1 之间的整数。").arg(MaxMargin), QString(),
                ui::Icon::Exclamation, ui::Buttons::Ok, this);
            ok = false;
        }
        if (!ok) {
            // The refused text is selected so that typing replaces it.
            edit->setFocus();
            edit->selectAll();
            return false;
        }
        value = number;
        return true;
    };
    // Evaluation stops at the first failure, so the user sees one message at a time and the focus
    // stays on the field it concerns.
    if (!take(indentEdit, m_values.cellIndent, false) || !take(leftMarginEdit, m_values.leftMargin, true)
        || !take(topMarginEdit, m_values.topMargin, true) || !take(rightMarginEdit, m_values.rightMargin, true)
        || !take(bottomMarginEdit, m_values.bottomMargin, true))
        return false;
    m_values.lineSpacing = lineSpacingList->currentIndex();
    m_values.drawGrid = gridCheck->isChecked();
    m_pageTitle = titleEdit->text();
    m_values.drawDate = dateCheck->isChecked();
    return true;
}

// The palette is a copy, so the changed one has to be set on the label again to take effect.
void PrintSettingsDialog::showSwatch()
{
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, m_values.backColor);
    swatch->setPalette(palette);
}

void PrintSettingsDialog::OnChangeBackColor()
{
    const auto color = ui::chooseColor(this, QString(), Qt::black);
    // Cancelling the chooser returns no colour and leaves the background as it was.
    if (!color)
        return;
    m_values.backColor = *color;
    showSwatch();
}

void PrintSettingsDialog::OnChooseFont()
{
    const auto font = ui::chooseFont(this, m_values.logFont.toFont());
    // Cancelling the font also skips the text colour question; cancelling only the colour keeps
    // the new font.
    if (!font)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The screen's resolution turns a size in points into pixels. Without a screen 96 dpi is
    // assumed, at which 9 points are 12 pixels.
    m_values.logFont = ListFont::fromFont(*font, screen ? screen->logicalDotsPerInchY() : 96.0);
    // Qt's font dialog has no colour: the text colour is chosen right after it.
    if (const auto color = ui::chooseColor(this, QString(), m_values.textColor))
        m_values.textColor = *color;
}

void PrintSettingsDialog::OnGridClicked()
{
    // The controls are read first because the refill at the end would otherwise discard margins
    // and a title typed since the dialog opened.
    takeFromControls();
    indentEdit->setReadOnly(!m_values.drawGrid);
    m_values.cellIndent = 0;
    fillControls();
}

void PrintSettingsDialog::accept()
{
    // A field that fails the check keeps the dialog open; only the base class's accept closes it
    // with the accepted result.
    if (takeFromControls())
        QDialog::accept();
}

} // namespace quillon
