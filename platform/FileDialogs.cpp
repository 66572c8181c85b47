#include "platform/FileDialogs.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

void prepareFileDialog(QFileDialog &dlg) {
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setViewMode(QFileDialog::Detail);
    dlg.resize(900, 500);
    if (auto *tree = dlg.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *h = tree->header();
        h->setStretchLastSection(false);
        h->setSectionResizeMode(QHeaderView::ResizeToContents);
        h->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

QString qtFileFilter(const QString &filter) {
    const QString shown = filter.section(QLatin1Char('|'), 0, 0).trimmed();
    const QString pattern = filter.section(QLatin1Char('|'), 1).trimmed();
    if (pattern.isEmpty() || shown.endsWith(QLatin1Char(')')))
        return shown;
    return shown + QStringLiteral(" (") + pattern + QLatin1Char(')');
}
