#pragma once

#include "printdll/PrintSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillon {

// The print settings dialog "设置": the four margins (0 to 1000 printer units), the background
// colour, the line spacing, the font with its colour, the page title, the date line, the grid and
// the cell indent. The caller hands the values in with setValues and reads them back after OK;
// Cancel hands nothing back. A margin or indent that is not a whole number, or a margin outside
// 0 to 1000, is refused with a message and gets the focus; the dialog stays open.
class PrintSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrintSettingsDialog(QWidget* parent = nullptr);

    void setValues(const PrintSettings& settings, const QString& pageTitle);
    PrintSettings settings() const { return m_values; }
    QString pageTitle() const { return m_pageTitle; }

    // Takes the controls' values in order; stops at the first field that fails its check, with
    // the message and the focus there. The values before it are taken, those after it kept.
    bool takeFromControls();
    // Shows the values in the controls.
    void fillControls();

    void OnChangeBackColor();
    void OnChooseFont();
    void OnGridClicked();

    QLineEdit* leftMarginEdit;
    QLineEdit* topMarginEdit;
    QLineEdit* rightMarginEdit;
    QLineEdit* bottomMarginEdit;
    QPushButton* changeColorButton;
    QLabel* swatch;
    QComboBox* lineSpacingList;
    QPushButton* fontButton;
    QLineEdit* titleEdit;
    QCheckBox* dateCheck;
    QCheckBox* gridCheck;
    QLineEdit* indentEdit;
    QPushButton* okButton;
    QPushButton* cancelButton;

public slots:
    // OK and the Enter key: closes with OK only when every field passes its check.
    void accept() override;

private:
    void showSwatch();

    PrintSettings m_values;
    QString m_pageTitle;
};

} // namespace quillon
