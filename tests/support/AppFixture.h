#pragma once

#include "platform/ui/Desktop.h"
#include "platform/ui/Dialogs.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// A fresh data folder ($QUORVELLA_HOME) with a fresh encrypted database opened as AppConnection,
// every table created and seeded, the shared globals reset, and a dialog script and a desktop
// script installed (nothing reaches the desktop).
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString home() const { return m_home->path(); }

    std::unique_ptr<QTemporaryDir> m_home;
    ui::DialogScript dialogs;
    ui::DesktopScript desktop;
};

// Resets every shared global to its start value.
void resetGlobals();

// Saves a picture of a window as <build>/screens/<name>.png, for people to look at.
void saveScreen(class QWidget* window, const QString& name);

} // namespace testsupport
