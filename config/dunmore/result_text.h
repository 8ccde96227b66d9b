// The text a result index (a negated result code) shows on a status line.
#pragma once

#include <QString>

namespace bellmor::dunmore {

// "BOARD PROGRAMMED SUCCESSFULLY", an error message, or for an index outside the table
// "ERROR <code>" naming the code.
QString ResultText(int index);

}  // namespace bellmor::dunmore
