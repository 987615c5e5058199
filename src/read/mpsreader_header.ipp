// MPS reader: the driver and the header sections NAME, OBJSENSE, OBJNAME and ROWS.
// Included by read/mpsreader.ipp.

namespace tvo {

namespace mpsdetail {

inline bool Is(const wchar_t* text, const wchar_t* word) {
    return text != nullptr && SameNameText(text, word);
}

}  // namespace mpsdetail

template <class M>
void ReadMpsFile(M& model, MpsHelperT<M>& mps, Log& log, std::wistream& stream, bool, bool quiet) {
    (void)stream;
    struct NamesRelease {
        MpsHelperT<M>& mps;
        ~NamesRelease() { mps.ReleaseNames(); }
    } release{mps};
    TVO_TRY {
        try {
            mps.Reset();
            if (mps.GetSection() == MpsSecName) {
                mps.ReadNameSection();
                model.SetNameProbW(mps.GetProbName());
            }
            if (mps.GetSection() == MpsSecObjSense) {
                mps.ReadObjSenseSection();
                model.SetIntParam(TvoPrmIntObjSense, mps.GetObjSense());
            }
            if (mps.GetSection() == MpsSecObjName) {
                mps.ReadObjNameSection();
                model.SetObjNameW(mps.GetObjName());
            }
            if (mps.GetSection() == MpsSecRows) {
                mps.ReadRowsSection();
                model.SetObjNameW(mps.GetObjName());
            }
            if (mps.GetSection() == MpsSecColumns) mps.ReadColumnsSection();
            while (!mps.HasError() && mps.GetSection() != MpsSecEnd) {
                switch (mps.GetSection()) {
                    case MpsSecSos:
                        mps.ReadSosSection();
                        break;
                    case MpsSecRhs:
                        mps.ReadRhsSection();
                        break;
                    case MpsSecRanges:
                        mps.ReadRangesSection();
                        break;
                    case MpsSecBounds:
                        mps.ReadBoundsSection();
                        break;
                    default:
                        TVO_ASSERT(mps.GetSection() >= MpsSecRhs);
                }
            }
            if (mps.HasError()) {
                log.Logs(TvoStrError, LogSrcGeneral, false)
                    << L"The MPS reader has detected errors in the mps file" << std::endl;
                TVO_THROW(TvoRetReadMpsFile);
            }
            MpsFinishMatrix(model);
            // An integer column on [0, 1] is binary.
            for (int j = 0; mps.HasIntegerColumns() && j < mps.GetNumVars(); ++j) {
                TvoVarType type = TvoVarTypeCont;
                TvoBoundKey key = TvoBndLo;
                double lo = 0.0;
                double up = 0.0;
                model.GetTypeVarsI(j, &type);
                if (type != TvoVarTypeInt) continue;
                model.GetKeyVarsI(j, &key);
                model.GetLoVarsI(j, &lo);
                model.GetUpVarsI(j, &up);
                if (key == TvoBndRa && lo == 0.0 && up == 1.0) model.SetTypeVarsI(j, TvoVarTypeBin);
            }
            if (!quiet) {
                log.Logs(TvoStrInfo, LogSrcGeneral, false)
                    << L"Reading MPS file " << mps.GetNumCons() << L" cons " << mps.GetNumVars() << L" vars "
                    << mps.GetNumNz() << L" non zeroes" << std::endl;
                log.Logs(TvoStrInfo, LogSrcGeneral, false)
                    << L"SOS sets in MPS file " << mps.GetNumSos() << L" SOS " << mps.GetNumSosNz() << L" nz "
                    << std::endl;
            }
        } catch (...) {
            // Out of memory and internal errors clear the model: no name map is owed then.
            const int code = ExcCurrentCode();
            if (code != TvoRetSpace && code != TvoRetPosBug) mps.SettleFailedRead();
            throw;
        }
    }
    TVO_CATCH
}

template <class M>
void MpsHelperT<M>::ReadNameSection() {
    TVO_TRY {
        if (!ReadLine() || !mpsdetail::Is(field1_, L"NAME")) {
            ReportSyntaxError();
            return;
        }
        CopyName(probName_, field2_ != nullptr ? field2_ : L"_MPS_");
        if (ReadLine() && IsHeaderLine()) {
            if (mpsdetail::Is(field1_, L"ROWS")) {
                section_ = MpsSecRows;
                return;
            }
            if (std::wcsncmp(field1_, L"OBJSEN", 6) == 0) {
                section_ = MpsSecObjSense;
                return;
            }
            if (mpsdetail::Is(field1_, L"OBJNAME")) {
                section_ = MpsSecObjName;
                return;
            }
            Message(TvoStrError)
                << L"Allowed sections ROWS,OBJSEN and OBJNAME violated in mps file at line  : " << line_
                << std::endl;
        }
        ReportSyntaxError();
    }
    TVO_CATCH
}

template <class M>
void MpsHelperT<M>::ReadObjSenseSection() {
    TVO_TRY {
        if (!ReadLine() || field2_ == nullptr) {
            Message(TvoStrError) << L"Line should be OBJSEN in mps file at line  : " << line_ << std::endl;
            ReportSyntaxError();
            return;
        }
        if (mpsdetail::Is(field2_, L"MIN")) {
            objSense_ = TvoObjSenseMin;
        } else if (mpsdetail::Is(field2_, L"MAX")) {
            objSense_ = TvoObjSenseMax;
        } else {
            Message(TvoStrError) << L"Allowed objective sense MIN and MAX violated in mps file at line  : "
                                 << line_ << std::endl;
            ReportSyntaxError();
            return;
        }
        if (ReadLine() && IsHeaderLine()) {
            if (mpsdetail::Is(field1_, L"ROWS")) {
                section_ = MpsSecRows;
                return;
            }
            if (mpsdetail::Is(field1_, L"OBJNAME")) {
                section_ = MpsSecObjName;
                return;
            }
            Message(TvoStrError) << L"Allowed sections ROWS and OBJNAME violated in mps file at line  : "
                                 << line_ << std::endl;
        } else {
            Message(TvoStrError) << L"Line should be ROWS or OBJNAME in mps file at line  : " << line_
                                 << std::endl;
        }
        ReportSyntaxError();
    }
    TVO_CATCH
}

template <class M>
void MpsHelperT<M>::ReadObjNameSection() {
    TVO_TRY {
        if (!ReadLine() || field2_ == nullptr) {
            Message(TvoStrError)
                << L"Allowed sections ROWS,OBJSEN and OBJNAME violated in mps file at line  : " << line_
                << std::endl;
            ReportSyntaxError();
            return;
        }
        CopyName(objName_, field2_);
        if (ReadLine() && IsHeaderLine()) {
            if (mpsdetail::Is(field1_, L"ROWS")) {
                section_ = MpsSecRows;
                return;
            }
            Message(TvoStrError) << L"Missing ROWS section after OBJNAME section in mps file at line  : "
                                 << line_ << std::endl;
        } else {
            Message(TvoStrError) << L"Line should be ROWS in mps file at line  : " << line_ << std::endl;
        }
        ReportSyntaxError();
    }
    TVO_CATCH
}

template <class M>
void MpsHelperT<M>::ReadRowsSection() {
    TVO_TRY {
        numCons_ = 0;
        Tools& tools = MpsModelTools(*model_);
        TvoVector<int> types = MpsWorkVector<int>(tools, MemStatRowColData);
        std::size_t room = 1000;
        types.resize(room);
        int keepFreeRows = 0;
        model_->GetIntParam(TvoPrmIntMpsReadFreeCons, &keepFreeRows);
        while (ReadLine()) {
            if (IsHeaderLine()) {
                model_->AddEmptyCons(numCons_);
                for (int i = 0; i < numCons_; ++i) {
                    TvoBoundKey key;
                    switch (types[i]) {
                        case L'N':
                            key = TvoBndFr;
                            break;
                        case L'G':
                            key = TvoBndLo;
                            break;
                        case L'L':
                            key = TvoBndUp;
                            break;
                        case L'E':
                            key = TvoBndFx;
                            break;
                        default:
                            ReportSyntaxError();
                            Message(TvoStrError)
                                << L"Allowed options G,E or L violated in mps file at line  : " << line_
                                << std::endl;
                            return;
                    }
                    model_->SetNameConsIW(i, rowNames_.Get(static_cast<std::size_t>(i)));
                    model_->SetKeyConsI(i, key);
                }
                if (mpsdetail::Is(field1_, L"COLUMNS")) {
                    section_ = MpsSecColumns;
                    return;
                }
                Message(TvoStrError) << L"Missing COLUMNS section after ROW section in mps file at line  : "
                                     << line_ << std::endl;
                break;
            }
            // A row needs its type and its name.
            if (field2_ == nullptr || field3_ == nullptr) break;
            const wchar_t type = field2_[0];
            if (type == L'N' && objName_.empty()) {
                CopyName(objName_, field3_);
                continue;
            }
            if (type == L'N' && keepFreeRows != 1) {
                Message(TvoStrWarning) << L"Ignoring free row " << field3_
                                       << L" in ROW section in mps file at line  : " << line_ << std::endl;
                ignoredRows_.emplace(field3_, 0);
                continue;
            }
            if (static_cast<std::size_t>(numCons_) == room) {
                room = room * 3 / 2 + 1000;
                types.resize(room);
            }
            rowNames_.Add(field3_);
            types[numCons_] = type;
            ++numCons_;
        }
        ReportSyntaxError();
    }
    TVO_CATCH
}

template <class M>
int MpsHelperT<M>::FindRow(const wchar_t* name) {
    TVO_TRY {
        if (rowIndex_.Ready()) return rowIndex_.Find(name);
        const bool unique = rowIndex_.Build(rowNames_, static_cast<std::size_t>(numCons_));
        if (namesBackToList_ && unique) {
            rowMapOwed_ = true;
            return rowIndex_.Find(name);
        }
        int i = -1;
        model_->GetIdxNameConsW(name, &i);
        return i;
    }
    TVO_CATCH
}

template <class M>
int MpsHelperT<M>::FindColumn(const wchar_t* name) {
    TVO_TRY {
        if (columnIndex_.Ready()) return columnIndex_.Find(name);
        const bool unique = columnIndex_.Build(columnNames_, static_cast<std::size_t>(numVars_));
        if (namesBackToList_ && unique) {
            columnMapOwed_ = true;
            return columnIndex_.Find(name);
        }
        int j = -1;
        model_->GetIdxNameVarsW(name, &j);
        return j;
    }
    TVO_CATCH
}

template <class M>
void MpsHelperT<M>::SettleFailedRead() {
    // A look-up of the empty name finds nothing but builds the map. The names hold no duplicate,
    // so only running out of memory can fail here, and the read's own failure is what counts.
    try {
        int unused = -1;
        if (rowMapOwed_) model_->GetIdxNameConsW(L"", &unused);
        if (columnMapOwed_) model_->GetIdxNameVarsW(L"", &unused);
    } catch (...) {
    }
    rowMapOwed_ = false;
    columnMapOwed_ = false;
}

}  // namespace tvo
