#pragma once
#include <QString>
#include <array>
#include <vector>

class Db;

// A project's soil borings (ﾎﾞｰﾘﾝｸﾞ柱状図): up to 30 borings, each with its
// place, N-value test depth, three ground-water levels and 20 layers.

constexpr int BoringCount = 30;
constexpr int BoringLayers = 20;
constexpr int BoringPlaceLength = 20;   // characters 場所 keeps
constexpr int BoringSoilLength = 8;     // characters 地質 keeps

// One boring as texts, the way the sheets hold them.
struct Boring {
    QString place;
    std::array<QString, 4> levels;   // N値深度, 常水位, 渇水期, 満水期
    std::array<QString, BoringLayers> depth, nValue, soil;
    // Any value typed: a text, or a figure that is not empty (head) or not 0 (layers).
    bool hasValue() const;
};
using Borings = std::array<Boring, BoringCount>;

// The number (1-based) of the last boring holding any value, layers
// included; 0 when none.
int Boring_Last(const Borings &b);

// The stored borings placed by their ＮＯ; rows numbered outside 1..30 are
// not shown. Layer figures come back as stored (0 as "0").
Borings Boring_Read(Db &data, const QString &kojiNo);
// Writes borings 1..Boring_Last (empty figures as 0, texts cut to what the
// columns keep) in place of the project's rows 1..30, in one transaction;
// rows numbered outside 1..30 stay as they are. Written only while kojiNo
// is still the project named kojiMeisyo (requireProject).
void Boring_Save(Db &data, const QString &kojiNo, const QString &kojiMeisyo, const Borings &b);

// The soil names of 土質ﾏｽﾀ in 番号 order, after an empty entry.
QStringList Boring_SoilList(Db &master);

// Column names of layer k (1..20): 深度k, N値k, 地質k with full-width digits.
QString boringLayerColumn(const char *word, int k);
