#pragma once

// The warehouse settings window "仓库模块参数": the numbering rule of each document type with a
// sample number, the documents' background colour, and the warehouse data initialisation. The work
// lives in WarehouseSettings; this window wires its controls and shows what fails.

#include "warehouse/WarehouseContext.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// No Q_OBJECT: moc cannot read the controls' Chinese names; connections use member pointers.
class Frm_Backup : public QDialog {
public:
    // The settings of the session's database; the document colour chosen here is `colour`'s from
    // then on, and an initialisation signs the session in as "admin".
    Frm_Backup(platform::Session& session, warehouse::DocumentColour& colour, QWidget* parent = nullptr);

    QGroupBox* XPFrame14;
    std::array<QLabel*, 5> Label8 {}; // 1 to 4
    QComboBox* Combo1;
    QLineEdit* Text_单据简码;
    QPushButton* XPBut编号设定;
    QCheckBox* XPCheckBox1;
    QPushButton* 系统初始化;
    QPushButton* 单据背景色设置;

    void LoadNumberingRule();
    void PreviewNumbering();
    void SaveNumberingRule();
    void SetDocBackColor();
    void InitWarehouseData();

private:
    platform::Session& m_session;
    warehouse::DocumentColour& m_documentColour;
    warehouse::WarehouseContext m_context;
};
