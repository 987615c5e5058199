// MPS reader: the COLUMNS section. Columns enter the model in batches through AddVarsEx64.
// Included by read/mpsreader.ipp.

namespace tvo {

template <class M>
struct MpsHelperT<M>::ColumnBatch {
    explicit ColumnBatch(Tools& tools)
        : begins(MpsWorkVector<long long>(tools, MemStatOther)),
          rows(MpsWorkVector<int>(tools, MemStatOther)),
          values(MpsWorkVector<double>(tools, MemStatOther)),
          objective(MpsWorkVector<double>(tools, MemStatOther)),
          integer(MpsWorkVector<int>(tools, MemStatOther)) {}

    // Column room B: the batch is flushed at B columns. The vectors only grow as columns come
    // (begins one start ahead), so a small model does not pay for a room it never fills.
    void SizeColumns(std::size_t room) {
        columnRoom = room;
        const std::size_t have = std::min(room, kFirstColumns);
        begins.assign(have + 1, 0);
        objective.assign(have, 0.0);
        integer.assign(have, 0);
    }
    // Makes column position c of the batch usable, all zero when new.
    void ReachColumn(std::size_t c) {
        if (c < objective.size()) return;
        const std::size_t n = std::max(c + 1, std::min(columnRoom, 2 * objective.size()));
        begins.resize(n + 1, 0);
        objective.resize(n, 0.0);
        integer.resize(n, 0);
    }
    // Entry room Z; rows and values are reserved as entries come, their contents are dropped
    // here. Entries are appended, so no memory is filled before an entry needs it.
    void SizeEntries(std::size_t room) {
        entryRoom = room;
        const std::size_t have = std::max<std::size_t>(1, std::min(room, kFirstEntries));
        rows.clear();
        values.clear();
        rows.reserve(have);
        values.reserve(have);
    }
    // Appends an entry.
    void AddEntry(int row, double value) {
        if (rows.size() == rows.capacity()) {
            const std::size_t n = std::max(rows.size() + 1, std::min(entryRoom, 2 * rows.capacity()));
            rows.reserve(n);
            values.reserve(n);
        }
        rows.push_back(row);
        values.push_back(value);
    }
    // Empties the batch's entries, keeping their room.
    void DropEntries() {
        rows.clear();
        values.clear();
    }
    // nz: entries in the batch.
    std::size_t Entries() const { return rows.size(); }

    static constexpr std::size_t kFirstColumns = 1024;
    static constexpr std::size_t kFirstEntries = 8192;

    TvoVector<long long> begins;
    TvoVector<int> rows;
    TvoVector<double> values;
    TvoVector<double> objective;
    TvoVector<int> integer;
    std::size_t columns = 0;     // n: closed columns in the batch
    std::size_t columnRoom = 0;  // B
    std::size_t entryRoom = 0;   // Z
};

template <class M>
void MpsHelperT<M>::ReadColumnsSection() {
    TVO_TRY {
        numVars_ = 0;
        numNz_ = 0;
        ClearFields();
        const std::size_t rowCount = static_cast<std::size_t>(numCons_);
        const std::size_t k = std::max<std::size_t>(3 * rowCount, 20000);
        ColumnBatch batch(MpsModelTools(*model_));
        batch.SizeColumns(k);
        batch.SizeEntries(std::max(2 * rowCount, 8 * k));
        // The open column's name, kept in a block that keeps its room from column to column.
        MpsLineText current;
        for (;;) {
            if (!ReadLine()) {
                ReportSyntaxError();
                return;
            }
            if (IsHeaderLine()) break;
            // Column, row and value, and a second row only with its value.
            if (field2_ == nullptr || field3_ == nullptr || field4_ == nullptr ||
                (field5_ != nullptr && field6_ == nullptr)) {
                ReportSyntaxError();
                return;
            }
            if (current.empty() || !SameNameText(current.c_str(), field2_)) {
                if (!current.empty()) CloseColumn(batch, current.c_str());
                if (batch.columns == batch.columnRoom || batch.entryRoom - batch.Entries() < rowCount) {
                    FlushColumns(batch);
                }
                // The rooms follow the size of the model read so far; they change only while the
                // batch is empty.
                if (static_cast<double>(batch.entryRoom) < 0.3 * static_cast<double>(numNz_)) {
                    TVO_ASSERT(batch.Entries() == 0);
                    batch.SizeEntries(static_cast<std::size_t>(numNz_ / 2));
                }
                if (batch.columnRoom < 2 * static_cast<std::size_t>(numVars_)) {
                    TVO_ASSERT(batch.columns == 0);
                    batch.SizeColumns(4 * static_cast<std::size_t>(numVars_));
                }
                current.clear();
                current.append(field2_, std::wcslen(field2_));
            }
            batch.ReachColumn(batch.columns);
            batch.integer[batch.columns] = intMarker_ ? 1 : 0;
            if (!TakeColumnEntry(batch, field3_, field4_)) return;
            if (field5_ != nullptr && !TakeColumnEntry(batch, field5_, field6_)) return;
        }
        if (mpsdetail::Is(field1_, L"SOS") || mpsdetail::Is(field1_, L"SETS")) {
            section_ = MpsSecSos;
        } else if (mpsdetail::Is(field1_, L"RHS")) {
            section_ = MpsSecRhs;
        } else {
            Message(TvoStrError) << L"Missing RHS section after COLUMNS section in mps file at line  : "
                                 << line_ << std::endl;
            ReportSyntaxError();
            return;
        }
        if (!current.empty()) CloseColumn(batch, current.c_str());
        FlushColumns(batch);
        for (int j = 0; j < numVars_; ++j)
            model_->SetNameVarsIW(j, columnNames_.Get(static_cast<std::size_t>(j)));
    }
    TVO_CATCH
}

template <class M>
void MpsHelperT<M>::CloseColumn(ColumnBatch& batch, const wchar_t* name) {
    TVO_TRY {
        columnNames_.Add(name);
        batch.begins[batch.columns + 1] = static_cast<long long>(batch.Entries());
        ++batch.columns;
    }
    TVO_CATCH
}

template <class M>
void MpsHelperT<M>::FlushColumns(ColumnBatch& batch) {
    TVO_TRY {
        const int n = static_cast<int>(batch.columns);
        model_->AddVarsEx64(n, nullptr, nullptr, nullptr, nullptr, batch.begins.data(), batch.rows.data(),
                            batch.values.data());
        for (int k = 0; k < n; ++k) {
            if (batch.integer[k] != 0) {
                model_->SetTypeVarsI(numVars_ + k, TvoVarTypeInt);
                integerSet_ = true;
                batch.integer[k] = 0;
            }
            if (!(batch.objective[k] == 0.0)) {  // a NaN is set too
                model_->SetObjVarsI(numVars_ + k, batch.objective[k]);
                batch.objective[k] = 0.0;
            }
        }
        numVars_ += n;
        numNz_ += static_cast<long long>(batch.Entries());
        batch.columns = 0;
        batch.DropEntries();
    }
    TVO_CATCH
}

template <class M>
bool MpsHelperT<M>::TakeColumnEntry(ColumnBatch& batch, const wchar_t* row, const wchar_t* value) {
    TVO_TRY {
        double v = 0.0;
        if (!ConvertNumber(value, &v)) return false;
        if (SameNameText(objName_.c_str(), row)) {
            batch.objective[batch.columns] = v;
            return true;
        }
        if (v == 0.0) return true;
        const int i = FindRow(row);
        if (i >= 0) {
            // A row named more than once in a column can exceed the room kept for one column.
            if (batch.Entries() == batch.entryRoom) batch.entryRoom += batch.entryRoom / 2 + 1;
            batch.AddEntry(i, v);
        } else if (ignoredRows_.find(row) == ignoredRows_.end()) {
            Message(TvoStrWarning) << L"Tarvo has ignored non declared con name in the mps file at line : "
                                   << line_ << std::endl;
        }
        return true;
    }
    TVO_CATCH
}

}  // namespace tvo
