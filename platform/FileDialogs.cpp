/*
 * Sets up Qt's own file dialog for Japanese users and rewrites filter strings into the form it
 * takes. prepareFileDialog() puts a proxy between the dialog's file model and its views, which
 * replaces display texts only, and then fits the columns and the side bar. qtFileFilter() works on
 * its own and touches no dialog.
 */
#include "platform/FileDialogs.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QListView>
#include <QScrollBar>
#include <QLocale>
#include <QSplitter>
#include <QTreeView>

namespace {
// The order is that of QFileSystemModel's columns, as data() compares column numbers with these
// values.
enum Column { Name, Size, Type, Modified };

// The detail view's size, folder type and date in Japanese: Qt's file model
// writes them in the desktop's own language ("17 Dec 2026", "KiB", "Folder").
class JapaneseDetails : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override {
        const auto *fs = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !fs || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        // The file model answers only for its own indexes, so the proxy's index is mapped before
        // size, type or date is asked for.
        const QModelIndex source = mapToSource(index);
        const QLocale ja(QLocale::Japanese, QLocale::Japan);
        switch (index.column()) {
        case Size:
            if (!fs->isDir(source))
                return ja.formattedDataSize(fs->size(source));
            break;
        case Type:
            if (fs->isDir(source))
                return QStringLiteral("フォルダー");
            break;
        case Modified: {
            const QDateTime t = fs->lastModified(source);
            if (t.isValid())
                return ja.toString(t, QLocale::ShortFormat);
            break;
        }
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};
}  // namespace

void prepareFileDialog(QFileDialog &dlg) {
    // The later steps need Qt's widget dialog: a native one has no tree view or side bar to find.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setViewMode(QFileDialog::Detail);
    // A second call keeps the proxy already in place. The dialog is its parent and frees it.
    if (!dynamic_cast<JapaneseDetails *>(dlg.proxyModel()))
        dlg.setProxyModel(new JapaneseDetails(&dlg));
    dlg.resize(900, 500);
    if (auto *tree = dlg.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *h = tree->header();
        h->setStretchLastSection(false);
        h->setSectionResizeMode(QHeaderView::ResizeToContents);
        h->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    // the places on the left as wide as their longest name
    auto *sidebar = dlg.findChild<QListView *>(QStringLiteral("sidebar"));
    auto *splitter = dlg.findChild<QSplitter *>(QStringLiteral("splitter"));
    if (sidebar && splitter && sidebar->model() && splitter->count() == 2) {
        int need = 0;
        for (int r = 0; r < sidebar->model()->rowCount(); ++r)
            need = qMax(need, sidebar->sizeHintForIndex(sidebar->model()->index(r, 0)).width());
        need += sidebar->frameWidth() * 2 + sidebar->verticalScrollBar()->sizeHint().width();
        const int total = dlg.width();
        // The side bar gets a third at most: at a width of 900, a need of 340 becomes 300 and
        // leaves 600 for the files.
        need = qMin(need, total / 3);
        splitter->setSizes({need, total - need});
    }
}

QString qtFileFilter(const QString &filter) {
    // "TXT|*.TXT" becomes "TXT (*.TXT)". A description that ends in ")" is returned alone, and so
    // is a filter without a bar.
    const QString shown = filter.section(QLatin1Char('|'), 0, 0).trimmed();
    const QString pattern = filter.section(QLatin1Char('|'), 1).trimmed();
    if (pattern.isEmpty() || shown.endsWith(QLatin1Char(')')))
        return shown;
    return shown + QStringLiteral(" (") + pattern + QLatin1Char(')');
}
