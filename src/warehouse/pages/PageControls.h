#pragma once

// What the warehouse window's pages build their controls with: the document colour of a page,
// a named button of the pages' size, and the text of an entry box of either kind.

#include <QString>

class QPushButton;
class QWidget;

namespace warehouse {

// Fills a tab page with the pages' background colour 16706535.
void paintPage(QWidget* page);
// A button named `name`, 1500 by 400 twips at (left, top).
QPushButton* addPageButton(QWidget* page, const char* name, const QString& caption, int leftTwips, int topTwips);

// The text of a one-line or several-line entry box, and setting it.
QString boxText(const QWidget* box);
void setBoxText(QWidget* box, const QString& text);
void clearBox(QWidget* box);

} // namespace warehouse
