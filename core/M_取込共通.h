#pragma once
#include <QString>
#include <QVariant>

// Helpers kept with the import code and used by the sheets as well.

// kind "0": 0 for Null or a text that is blank after trimming; kind "X": ""
// for Null; otherwise the value unchanged. Any other kind gives Empty.
QVariant Chk_Null(const QVariant &value, const QString &kind);

// The value's text made safe inside a quoted statement literal: every "'"
// becomes "' + CHAR(39) + '". Only for texts spliced into statement text.
QString Chg_Quote(const QVariant &value);

// Looks a floor up in G().KaiKouseiTable, first match wins. byCode: the name
// of the floor whose code equals value ("" when value is not numeric, 0 when
// no floor has that code); otherwise the code of the floor whose trimmed
// name equals the trimmed value (0 when none). Throws QrtError when the
// table was never loaded.
QVariant Get_KaiMaster(const QVariant &value, bool byCode);
