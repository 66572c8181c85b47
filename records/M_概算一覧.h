#pragma once
#include "platform/Schema.h"

#include <QStringList>
#include <vector>

class Db;

// The rough-estimate templates: 工事概要 rows with データ区分 '1', written by
// either template window under numbers of their own, and (for the
// unit-price template) its 見積金額 rows with データ区分 '1'.

// The rows of `table` that belong to template `no`: the condition (one
// placeholder) and the value to bind.
Schema::Condition templateRows(const QString &table, const QString &no);

// Every template in construction-number order, as the template list shows
// it: 12 texts a row (工事NO, 工事名称, 建設地, 用途, 構造, 階構成, 建築面積,
// 延床面積, 基礎面積, 地下面積, 地上面積, 見積日付 as yyyy/mm/dd).
std::vector<QStringList> readTemplateList(Db &data);

// Deletes template `no`: its 工事概要 and 見積金額 rows; a project of the
// same number keeps its rows. The caller holds the transaction.
void deleteTemplateRows(Db &data, const QString &no);
// The same in one transaction of its own.
void deleteTemplate(Db &data, const QString &no);
