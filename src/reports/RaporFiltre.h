#pragma once

// The filter lines both report windows add to their statements.

#include <QString>

class QLineEdit;

namespace ds {
class DataSet;
}

// For each non-empty box, in the order code, name, unit, group: "AND <COLUMN> LIKE :D_<COLUMN>"
// with the typed text followed by "%" as the parameter, so the match is a case-sensitive prefix
// match in which "%" and "_" typed by the user still act as wildcards.
void addFilterLines(ds::DataSet *query, QLineEdit *eStokKodu, QLineEdit *eStokAdi, QLineEdit *eBirimi, QLineEdit *eGrubu);
