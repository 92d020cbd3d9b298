#include "shell/Frm_database.h"

#include "platform/DataFolder.h"
#include "platform/ErrorText.h"
#include "platform/FontMap.h"
#include "platform/Geometry.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Backups.h"
#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"
#include "shell/DatabaseMaintenance.h"
#include "shell/Startup.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStorageInfo>

namespace shell {

namespace {

    using platform::setGeometryTwips;

    constexpr int PathRole = Qt::UserRole;

    QFont songFont(double points) { return platform::mappedFont(QStringLiteral("宋体"), points); }

    // This window reports a failure by its description alone.
    QString errorText(const std::exception& e) { return platform::errorText(e).description; }

    void showFailure(const QString& text, QWidget* parent)
    {
        ui::message(text, QStringLiteral("提示"), ui::Icon::Information, ui::Buttons::Ok, parent);
    }

} // namespace

Frm_database::Frm_database(platform::Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_session(session)
{
    setObjectName(QStringLiteral("Frm_database"));
    setWindowTitle(QStringLiteral("数据库压缩与备份"));
    setGeometryTwips(this, 4590, 1425, 5295, 5880);
    platform::setBackColor(this, platform::fromWinColor(platform::DefaultInputColor));

    Frame3 = new QGroupBox(this);
    setGeometryTwips(Frame3, 195, 60, 4875, 615);
    optBackupRecover[0] = new QRadioButton(QStringLiteral("备份数据库"), Frame3);
    setGeometryTwips(optBackupRecover[0], 480, 240, 1800, 255);
    optBackupRecover[2] = new QRadioButton(QStringLiteral("压缩数据库"), Frame3);
    setGeometryTwips(optBackupRecover[2], 2760, 240, 1800, 255);
    optBackupRecover[0]->setChecked(true);

    Frame1 = new QGroupBox(QStringLiteral("系统数据库路径为："), this);
    Frame1->setStyleSheet(QStringLiteral("QGroupBox::title { color: rgb(0, 128, 128); }"));
    setGeometryTwips(Frame1, 180, 795, 4875, 4215);
    Label2 = new QLabel(QStringLiteral("驱动器："), Frame1);
    setGeometryTwips(Label2, 120, 270, 1200, 210);
    drvBackup = new QComboBox(Frame1);
    setGeometryTwips(drvBackup, 120, 480, 3735, 300);
    Label3 = new QLabel(QStringLiteral("目录："), Frame1);
    setGeometryTwips(Label3, 120, 870, 1200, 210);
    dirBackup = new QListWidget(Frame1);
    setGeometryTwips(dirBackup, 120, 1140, 2655, 2610);
    Label1 = new QLabel(QStringLiteral("该目录下的数据库："), Frame1);
    setGeometryTwips(Label1, 2880, 840, 1935, 210);
    fileBackup = new QListWidget(Frame1);
    setGeometryTwips(fileBackup, 2880, 1080, 1935, 2610);

    Cmd_Ok = new QPushButton(QStringLiteral("确   定"), this);
    Cmd_Ok->setFont(songFont(9));
    setGeometryTwips(Cmd_Ok, 675, 5145, 1335, 495);
    Cmd_Ret = new QPushButton(QStringLiteral("退   出"), this);
    Cmd_Ret->setFont(songFont(9));
    setGeometryTwips(Cmd_Ret, 2820, 5160, 1335, 495);

    // The lists only let the user look around: they open on the data folder and choose nothing
    // for the backup or the compaction.
    const QString start = platform::dataFolder();
    fillDrives(QStorageInfo(start).rootPath());
    setDirPath(start);

    connect(optBackupRecover[0], &QRadioButton::clicked, this, [this] { optBackupRecover_Click(0); });
    connect(optBackupRecover[2], &QRadioButton::clicked, this, [this] { optBackupRecover_Click(2); });
    connect(drvBackup, &QComboBox::activated, this, &Frm_database::drvBackup_Change);
    connect(dirBackup, &QListWidget::itemActivated, this, &Frm_database::dirBackup_Change);
    connect(Cmd_Ok, &QPushButton::clicked, this, &Frm_database::cmd_Ok_Click);
    connect(Cmd_Ret, &QPushButton::clicked, this, &QWidget::close);
}

void Frm_database::fillDrives(const QString& selectRoot)
{
    drvBackup->clear();
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && !roots.contains(volume.rootPath()))
            roots << volume.rootPath();
    }
    if (!roots.contains(QDir::rootPath()))
        roots.prepend(QDir::rootPath());
    roots.sort();
    for (const QString& root : roots)
        drvBackup->addItem(root, root);
    const int index = drvBackup->findData(selectRoot);
    drvBackup->setCurrentIndex(index >= 0 ? index : 0);
}

void Frm_database::setDirPath(const QString& folder)
{
    m_dirPath = QDir::cleanPath(QDir(folder).absolutePath());
    dirBackup->clear();
    // The folder's ancestors from the root down, then its sub-folders, each indented by depth.
    QStringList chain;
    for (QDir dir(m_dirPath);;) {
        chain.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    int depth = 0;
    for (const QString& path : chain) {
        const QString name = QDir(path).isRoot() ? path : QDir(path).dirName();
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, dirBackup);
        item->setData(PathRole, path);
        if (path == m_dirPath)
            dirBackup->setCurrentItem(item);
        ++depth;
    }
    for (const QString& path : subFolderPaths(m_dirPath)) {
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + QDir(path).dirName(), dirBackup);
        item->setData(PathRole, path);
    }
    fillFiles(m_dirPath);
}

void Frm_database::fillFiles(const QString& folder)
{
    m_filePath = folder;
    fileBackup->clear();
    fileBackup->addItems(db::databaseFileNames(folder));
}

void Frm_database::dirBackup_Change(QListWidgetItem* item)
{
    if (item)
        setDirPath(item->data(PathRole).toString());
}

void Frm_database::drvBackup_Change()
{
    const QString root = drvBackup->currentData().toString();
    if (!QDir(root).isReadable()) {
        // A drive here is its mount point, named as it is: paths are case-sensitive.
        ui::message(QStringLiteral("请插入") + drvBackup->currentText() + QStringLiteral("盘"), QStringLiteral("提示"),
            ui::Icon::Information, ui::Buttons::Ok, this);
        drvBackup->setCurrentIndex(qMax(0, drvBackup->findData(QDir::rootPath())));
        return;
    }
    setDirPath(root);
}

void Frm_database::EnableFolderLists(bool enabled)
{
    dirBackup->setEnabled(enabled);
    drvBackup->setEnabled(enabled);
    fileBackup->setEnabled(enabled);
}

void Frm_database::optBackupRecover_Click(int index)
{
    EnableFolderLists(index == 0);
    fillFiles(m_dirPath);
}

void Frm_database::cmd_Ok_Click()
{
    if (optBackupRecover[0]->isChecked()) {
        BackupDatabase();
        return;
    }
    shell::closeAppConnection(m_session);
    CompactAppDatabase();
}

void Frm_database::BackupDatabase()
{
    try {
        const QString path = backupDatabase(m_session.database());
        ui::message(
            backupSuccessMessage(path), QStringLiteral("数据库备份"), ui::Icon::Information, ui::Buttons::Ok, this);
    } catch (const std::exception& e) {
        showFailure(errorText(e), this);
    }
    // A new Backup folder or file shows up in the lists.
    setDirPath(m_dirPath);
}

void Frm_database::CompactAppDatabase()
{
    Cmd_Ret->setEnabled(false);
    Cmd_Ok->setEnabled(false);
    QString outcome;
    try {
        outcome = compactionMessage(compactDatabaseFile(db::databasePath()));
    } catch (const std::exception& e) {
        outcome = errorText(e);
    }
    // The shared connection comes back before anything is shown, so nothing that runs while the
    // message is up finds it closed.
    try {
        shell::openAppConnection(m_session);
    } catch (const std::exception& e) {
        outcome += QStringLiteral("\n\n") + errorText(e);
    }
    ui::message(outcome, QStringLiteral("提示"), ui::Icon::Information, ui::Buttons::Ok, this);
    Cmd_Ret->setEnabled(true);
    Cmd_Ok->setEnabled(true);
}

} // namespace shell
