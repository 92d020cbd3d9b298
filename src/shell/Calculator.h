#pragma once

#include <QString>

namespace shell {

// The desktop calculator: the first of gnome-calculator, galculator, kcalc and xcalc found on
// PATH; empty when there is none.
QString findCalculator();

// Starts the calculator as a program of its own, which runs on after this one ends.
// False when none is installed or it could not be started.
bool startCalculator();

} // namespace shell
