#include "app/window/unsaved/UnsavedWork.h"

namespace korslenta {

UnsavedWork::UnsavedWork(const ItemTable& table, const QString& stateFolder,
                         UnsavedTableFile::SaveReport report)
    : table_(table), clean_(table.contents()), file_(stateFolder, std::move(report)) {
    keepTimer_.setSingleShot(true);
    keepTimer_.setInterval(kKeepDelayMs);
    connect(&keepTimer_, &QTimer::timeout, this, &UnsavedWork::keep);
    connect(&table_, &ItemTable::cellChanged, this, &UnsavedWork::changed);
    connect(&table_, &ItemTable::countsChanged, this, &UnsavedWork::changed);
    connect(&table_, &ItemTable::reset, this, &UnsavedWork::changed);
}

void UnsavedWork::changed() {
    changedSinceCompared_ = true;
    // Not put off by further changes: a technician typing on and on is kept all the same.
    if (!keepTimer_.isActive()) keepTimer_.start();
}

bool UnsavedWork::hasChanges() {
    if (changedSinceCompared_) {
        dirty_ = !table_.contents().sameAs(clean_);
        changedSinceCompared_ = false;
    }
    return dirty_;
}

void UnsavedWork::keep() {
    dirty_ = !table_.contents().sameAs(clean_);
    changedSinceCompared_ = false;
    if (dirty_)
        file_.save(TableSnapshot::of(table_));
    else
        file_.remove();
}

void UnsavedWork::markClean() {
    clean_ = table_.contents();
    dirty_ = false;
    changedSinceCompared_ = false;
    keepTimer_.stop();
    file_.remove();
}

void UnsavedWork::closing() {
    keepTimer_.stop();
    file_.remove();
}

int markedCells(const ItemTable& table) {
    int marked = 0;
    for (int col = 0; col < table.storedColumns(); ++col)
        for (int row = 0; row < table.storedRows(col); ++row) marked += table.marked(col, row);
    return marked;
}

}  // namespace korslenta
