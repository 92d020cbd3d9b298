#pragma once

// Copies of the files shipped with the program (templates) for the operator to edit.

#include <QString>

namespace platform {

enum class ShippedCopy { Copied, NotShipped, Failed };
// Copies the shipped file `relative` (resourcePath) to `target`, made writable by its owner (an
// installed file is read-only, the operator's copy is his to edit), with the rights of a file the
// program writes. Throws WriteTargetRefused for a target no writer may land on (checkWriteTarget),
// PlantedAtName for a link, pipe or folder at the target's name.
ShippedCopy copyShippedFile(const QString& relative, const QString& target);

} // namespace platform
