// MPS reader: the RHS, RANGES and BOUNDS sections. Within one section only the lines of the first
// set name met are applied. Included by read/mpsreader.ipp.

namespace tvo {

template <class M>
void MpsHelperT<M>::EndDataSection(bool rangesAllowed, bool boundsAllowed) {
    TVO_TRY {
        if (rangesAllowed && mpsdetail::Is(field1_, L"RANGES")) {
            section_ = MpsSecRanges;
        } else if (boundsAllowed && mpsdetail::Is(field1_, L"BOUNDS")) {
            section_ = MpsSecBounds;
        } else if (mpsdetail::Is(field1_, L"SETS") || mpsdetail::Is(field1_, L"SOS")) {
            section_ = MpsSecSos;
        } else if (mpsdetail::Is(field1_, L"ENDATA")) {
            section_ = MpsSecEnd;
        } else {
            ReportSyntaxError();
        }
    }
    TVO_CATCH
}

template <class M>
bool MpsHelperT<M>::LayoutRowPairs(const wchar_t* defaultSet) {
    if ((field3_ != nullptr && field4_ == nullptr) || (field5_ != nullptr && field6_ == nullptr)) {
        field6_ = field5_;
        field5_ = field4_;
        field4_ = field3_;
        field3_ = field2_;
        field2_ = defaultSet;
    }
    return field2_ != nullptr && field3_ != nullptr && field4_ != nullptr;
}

template <class M>
bool MpsHelperT<M>::InActiveSet(std::wstring& activeSet, const wchar_t* setName) const {
    if (activeSet.empty()) {
        CopyName(activeSet, setName);
        return true;
    }
    // The set name holds no NUL, so comparing up to the first one is the string comparison.
    return SameNameText(activeSet.c_str(), setName);
}

template <class M>
void MpsHelperT<M>::ReadRhsSection() {
    TVO_TRY {
        std::wstring activeSet;
        for (;;) {
            if (!ReadLine()) break;
            if (IsHeaderLine()) {
                EndDataSection(true, true);
                return;
            }
            if (!LayoutRowPairs(L"_RHS_")) break;
            if (!InActiveSet(activeSet, field2_)) continue;
            if (!ApplyRhsPair(field3_, field4_)) return;
            if (field6_ != nullptr && !ApplyRhsPair(field5_, field6_)) return;
        }
        ReportSyntaxError();
    }
    TVO_CATCH
}

template <class M>
bool MpsHelperT<M>::ApplyRhsPair(const wchar_t* row, const wchar_t* value) {
    TVO_TRY {
        const int i = FindRow(row);
        double v = 0.0;
        if (i >= 0) {
            TvoBoundKey key = TvoBndLo;
            model_->GetKeyConsI(i, &key);
            if (!ConvertNumber(value, &v)) return false;
            if (key == TvoBndUp || key == TvoBndFx) model_->SetUpConsI(i, v);
            if (key == TvoBndLo || key == TvoBndFx) model_->SetLoConsI(i, v);
        } else if (SameNameText(objName_.c_str(), row)) {
            if (!ConvertNumber(value, &v)) return false;
            model_->SetObjFix(0.0 - v);
        } else {
            Message(TvoStrWarning) << L"Tarvo has ignored non declared con name in the mps file at line : "
                                   << line_ << std::endl;
        }
        return true;
    }
    TVO_CATCH
}

template <class M>
void MpsHelperT<M>::ReadRangesSection() {
    TVO_TRY {
        std::wstring activeSet;
        for (;;) {
            if (!ReadLine()) break;
            if (IsHeaderLine()) {
                EndDataSection(false, true);
                return;
            }
            if (!LayoutRowPairs(L"_RNG_")) break;
            if (!InActiveSet(activeSet, field2_)) continue;
            if (!ApplyRangePair(field3_, field4_)) return;
            if (field6_ != nullptr && !ApplyRangePair(field5_, field6_)) return;
        }
        ReportSyntaxError();
    }
    TVO_CATCH
}

template <class M>
bool MpsHelperT<M>::ApplyRangePair(const wchar_t* row, const wchar_t* value) {
    TVO_TRY {
        const int i = FindRow(row);
        if (i < 0) {
            Message(TvoStrWarning) << L"Tarvo has ignored non declared con name in the mps file at line : "
                                   << line_ << std::endl;
            return true;
        }
        TvoBoundKey key = TvoBndLo;
        model_->GetKeyConsI(i, &key);
        double r = 0.0;
        if (!ConvertNumber(value, &r)) return false;
        double bound = 0.0;
        if (key == TvoBndFx) {
            // An equation keeps its right-hand side as one end; the sign of R picks the other.
            if (r == 0.0) return true;
            model_->SetKeyConsI(i, TvoBndRa);
            model_->GetLoConsI(i, &bound);
            if (r > 0.0) model_->SetUpConsI(i, bound + r);
            if (r < 0.0) model_->SetLoConsI(i, bound + r);
        } else if (key == TvoBndLo) {
            model_->SetKeyConsI(i, TvoBndRa);
            model_->GetLoConsI(i, &bound);
            model_->SetUpConsI(i, bound + std::fabs(r));
            if (r == 0.0) model_->SetKeyConsI(i, TvoBndFx);
        } else {
            model_->SetKeyConsI(i, TvoBndRa);
            model_->GetUpConsI(i, &bound);
            model_->SetLoConsI(i, bound - std::fabs(r));
            if (r == 0.0) model_->SetKeyConsI(i, TvoBndFx);
        }
        return true;
    }
    TVO_CATCH
}

namespace mpsdetail {

// Bound types whose lines carry a value field: LO, UP, MI, FX, LI and UI.
inline bool BoundTypeHasValue(const wchar_t* type) {
    if (type[0] == L'\0' || type[1] == L'\0' || type[2] != L'\0') return false;
    switch (type[0]) {
        case L'L':
            return type[1] == L'O' || type[1] == L'I';
        case L'U':
            return type[1] == L'P' || type[1] == L'I';
        case L'M':
            return type[1] == L'I';
        case L'F':
            return type[1] == L'X';
        default:
            return false;
    }
}

}  // namespace mpsdetail

template <class M>
void MpsHelperT<M>::ReadBoundsSection() {
    TVO_TRY {
        std::wstring activeSet;
        for (;;) {
            if (!ReadLine()) break;
            if (IsHeaderLine()) {
                EndDataSection(false, false);
                return;
            }
            // A line that left the set name out: type, column [, value]. An "MI" line of three
            // tokens whose last is no number is type, set, column: MI uses no value, and peers
            // leave it out.
            if (field2_ != nullptr && mpsdetail::BoundTypeHasValue(field2_)) {
                double unused = 0.0;
                const bool miWithoutValue = mpsdetail::Is(field2_, L"MI") && field4_ != nullptr &&
                                            field5_ == nullptr && !MpsParseNumber(field4_, &unused);
                if (field4_ != nullptr && field5_ == nullptr && !miWithoutValue) {
                    field5_ = field4_;
                    field4_ = field3_;
                    field3_ = L"_BND_";
                    field6_ = nullptr;
                }
            } else if (field3_ != nullptr && field4_ == nullptr) {
                field4_ = field3_;
                field3_ = L"_BND_";
                field5_ = nullptr;
                field6_ = nullptr;
            }
            if (field2_ == nullptr || field3_ == nullptr || field4_ == nullptr) break;
            if (!InActiveSet(activeSet, field3_)) continue;
            if (!ApplyBoundLine()) return;
        }
        ReportSyntaxError();
    }
    TVO_CATCH
}

template <class M>
bool MpsHelperT<M>::ApplyBoundLine() {
    TVO_TRY {
        int j = boundColumn_;
        if (j < 0 || !SameNameText(boundColumnName_, field4_)) {
            j = FindColumn(field4_);
            // Kept only for the very text looked up, which then always finds this column again.
            if (j >= 0 && SameNameText(columnNames_.Get(static_cast<std::size_t>(j)), field4_)) {
                boundColumn_ = j;
                boundColumnName_ = columnNames_.Get(static_cast<std::size_t>(j));
            }
        }
        if (j < 0) {
            Message(TvoStrWarning) << L"Tarvo has ignored non declared var name in the mps file at line : "
                                   << line_ << std::endl;
            return true;
        }
        double v = 0.0;
        if (field5_ != nullptr && !ConvertNumber(field5_, &v)) return false;
        TvoBoundKey key = TvoBndLo;
        model_->GetKeyVarsI(j, &key);
        const wchar_t* type = field2_;
        switch (type[0]) {
            case L'B':
                model_->SetKeyVarsI(j, TvoBndRa);
                model_->SetLoVarsI(j, 0.0);
                model_->SetUpVarsI(j, 1.0);
                model_->SetTypeVarsI(j, TvoVarTypeBin);
                break;
            case L'F':
                if (type[1] == L'X') {
                    model_->SetKeyVarsI(j, TvoBndFx);
                    model_->SetLoVarsI(j, v);
                    model_->SetUpVarsI(j, v);
                } else {
                    model_->SetKeyVarsI(j, TvoBndFr);
                    model_->SetLoVarsI(j, 0.0);
                    model_->SetUpVarsI(j, 0.0);
                }
                break;
            case L'L':
                if (key == TvoBndUp || key == TvoBndFx) {
                    model_->SetKeyVarsI(j, TvoBndRa);
                } else if (key != TvoBndRa) {
                    model_->SetKeyVarsI(j, TvoBndLo);
                }
                model_->SetLoVarsI(j, v);
                if (type[1] == L'I') {
                    model_->SetTypeVarsI(j, TvoVarTypeInt);
                    integerSet_ = true;
                }
                break;
            case L'U':
                if (key == TvoBndLo || key == TvoBndFx) {
                    model_->SetKeyVarsI(j, TvoBndRa);
                } else if (key != TvoBndRa) {
                    model_->SetKeyVarsI(j, TvoBndUp);
                }
                model_->SetUpVarsI(j, v);
                if (type[1] == L'I') {
                    model_->SetTypeVarsI(j, TvoVarTypeInt);
                    integerSet_ = true;
                }
                break;
            case L'M':
                model_->SetKeyVarsI(j, (key == TvoBndLo || key == TvoBndFr) ? TvoBndFr : TvoBndUp);
                break;
            case L'P':
                model_->SetKeyVarsI(j, (key == TvoBndUp || key == TvoBndFr) ? TvoBndFr : TvoBndLo);
                break;
            default:
                ReportSyntaxError();
                return false;
        }
        return true;
    }
    TVO_CATCH
}

}  // namespace tvo
