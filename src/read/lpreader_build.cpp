// The hand-over of a completely read LP problem to the model, in bulk.
#include <ostream>

#include "logging/log.h"
#include "read/lpreaderstate.h"
#include "read/lpreadtarget.h"
#include "tools/exc.h"

namespace tvo {

namespace {

// The model refuses null arrays for a non-empty selection of rows, even when the rows hold no
// entries: an empty list is passed as a valid pointer to nothing.
template <class V>
auto DataOrDummy(const V& v, typename V::value_type* dummy) -> decltype(v.data()) {
    return v.empty() ? dummy : v.data();
}

}  // namespace

void LpReader::Build(bool quiet) {
    TVO_TRY {
        CheckCount(objIdx_.size());
        CheckCount(bndIdx_.size());

        if (rowCount_ >= 1) model_.AddEmptyCons(rowCount_);
        if (varCount_ >= 1) model_.AddEmptyVars(varCount_);
        for (std::size_t k = 0; k < nameRow_.size(); ++k) {
            // A label whose row was never completed names nothing.
            if (nameRow_[k] < rowCount_) model_.SetNameConsIW(nameRow_[k], nameText_[k].c_str());
        }
        for (int j = 0; j < varCount_; ++j) model_.SetNameVarsIW(j, varNames_.GetName(j));

        if (rowCount_ >= 1) {
            TvoVector<int> rows(termIdx_.get_allocator());
            rows.resize(static_cast<std::size_t>(rowCount_));
            for (int i = 0; i < rowCount_; ++i) rows[static_cast<std::size_t>(i)] = i;
            int noIdx = 0;
            double noVal = 0.0;
            model_.SetAConsIdx64(rowCount_, rows.data(), rowBegin_.data(), DataOrDummy(matIdx_, &noIdx),
                                 DataOrDummy(matVal_, &noVal));
        }
        if (!objIdx_.empty())
            model_.SetObjVarsIdx(static_cast<int>(objIdx_.size()), objIdx_.data(), objVal_.data());
        if (hasObjConst_) model_.SetObjFix(objConst_);

        // Binaries first, so that a bounds entry replaces their range [0, 1].
        for (const int j : binIdx_) {
            model_.SetKeyVarsI(j, TvoBndRa);
            model_.SetLoVarsI(j, 0.0);
            model_.SetUpVarsI(j, 1.0);
            model_.SetTypeVarsI(j, TvoVarTypeBin);
        }
        if (!bndIdx_.empty()) {
            const int n = static_cast<int>(bndIdx_.size());
            model_.SetKeyVarsIdx(n, bndIdx_.data(), bndKey_.data());
            model_.SetLoVarsIdx(n, bndIdx_.data(), bndLo_.data());
            model_.SetUpVarsIdx(n, bndIdx_.data(), bndUp_.data());
        }
        if (rowCount_ >= 1) {
            model_.SetKeyConsFromTo(0, rowCount_, rowKey_.data());
            model_.SetLoConsFromTo(0, rowCount_, rowLo_.data());
            model_.SetUpConsFromTo(0, rowCount_, rowUp_.data());
        }
        for (const int j : intIdx_) model_.SetTypeVarsI(j, TvoVarTypeInt);

        // An integer variable confined to [0, 1] is binary.
        for (int j = 0; j < varCount_; ++j) {
            TvoVarType type = TvoVarTypeCont;
            model_.GetTypeVarsI(j, &type);
            if (type != TvoVarTypeInt) continue;
            TvoBoundKey key = TvoBndLo;
            double lo = 0.0;
            double up = 0.0;
            model_.GetKeyVarsI(j, &key);
            model_.GetLoVarsI(j, &lo);
            model_.GetUpVarsI(j, &up);
            if (key == TvoBndRa && lo == 0.0 && up == 1.0) model_.SetTypeVarsI(j, TvoVarTypeBin);
        }

        if (!quiet) {
            log_.Logs(TvoStrInfo, LogSrcGeneral, false)
                << L"Reading LP file " << rowCount_ << L" cons " << varCount_ << L" vars " << nonZeros_
                << L" non zeroes" << std::endl;
        }
    }
    TVO_CATCH
}

}  // namespace tvo
