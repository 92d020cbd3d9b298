#pragma once

#include "platform/db/Session.h"

#include <QWidget>
#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

namespace shell {

// The window "数据库压缩与备份": backs up the database into the Backup folder or compacts it, and
// lets the user look around the folders for database files (the lists choose nothing).
class Frm_database : public QWidget {
    Q_OBJECT
public:
    explicit Frm_database(platform::Session& session, QWidget* parent = nullptr);

    QGroupBox* Frame3 = nullptr;
    // Options 0 (back up) and 2 (compact); index 1 is not in use.
    std::array<QRadioButton*, 3> optBackupRecover {};
    QGroupBox* Frame1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* drvBackup = nullptr;
    QLabel* Label3 = nullptr;
    QListWidget* dirBackup = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* fileBackup = nullptr;
    QPushButton* Cmd_Ok = nullptr;
    QPushButton* Cmd_Ret = nullptr;

    // The folder the folder list shows and the one the file list lists.
    QString dirPath() const { return m_dirPath; }
    QString filePath() const { return m_filePath; }

public slots:
    void cmd_Ok_Click();
    void optBackupRecover_Click(int index);
    void drvBackup_Change();
    void dirBackup_Change(QListWidgetItem* item);
    // Shows `folder` in the folder list, as a double click on it does.
    void setDirPath(const QString& folder);

private:
    void BackupDatabase();
    void CompactAppDatabase();
    void EnableFolderLists(bool enabled);
    void fillDrives(const QString& selectRoot);
    void fillFiles(const QString& folder);

    QString m_dirPath;
    QString m_filePath;
    // The session whose shared connection this window reads and writes.
    platform::Session& m_session;
};

} // namespace shell
