// MPS reader: the SOS section. Sets reach the model in batches, two model calls per batch.
// Included by read/mpsreader.ipp.

namespace tvo {

template <class M>
struct MpsHelperT<M>::SosBatch {
    explicit SosBatch(Tools& tools)
        : types(MpsWorkVector<int>(tools, MemStatOther)),
          begins(MpsWorkVector<long long>(tools, MemStatOther)),
          members(MpsWorkVector<int>(tools, MemStatOther)),
          weights(MpsWorkVector<double>(tools, MemStatOther)) {}

    // Set room (with one start more) and member room; the batch's contents are kept.
    void SizeSets(std::size_t room) {
        setRoom = room;
        types.resize(room);
        begins.resize(room + 1);
    }
    void SizeMembers(std::size_t room) {
        memberRoom = room;
        members.resize(room);
        weights.resize(room);
    }

    TvoVector<int> types;
    TvoVector<long long> begins;  // begins[0] is 0, begins[k + 1] the members of sets 0 to k
    TvoVector<int> members;
    TvoVector<double> weights;
    std::size_t sets = 0;
    std::size_t memberCount = 0;
    std::size_t setRoom = 0;
    std::size_t memberRoom = 0;
    int openType = 1;  // the type flag at the open set's last line
};

template <class M>
void MpsHelperT<M>::ReadSosSection() {
    TVO_TRY {
        const std::size_t rowCount = static_cast<std::size_t>(numCons_);
        SosBatch batch(MpsModelTools(*model_));
        batch.SizeSets(std::max<std::size_t>(rowCount, 2000));
        batch.SizeMembers(std::max(6 * batch.setRoom, 2 * rowCount));
        int typeFlag = 1;
        bool open = false;
        bool firstSet = true;
        std::wstring openName;
        for (;;) {
            if (!ReadLine()) {
                ReportSyntaxError();
                return;
            }
            if (IsHeaderLine()) {
                if (mpsdetail::Is(field1_, L"RHS")) {
                    section_ = MpsSecRhs;
                } else if (mpsdetail::Is(field1_, L"RANGES")) {
                    section_ = MpsSecRanges;
                } else if (mpsdetail::Is(field1_, L"BOUNDS")) {
                    section_ = MpsSecBounds;
                } else if (mpsdetail::Is(field1_, L"ENDATA")) {
                    section_ = MpsSecEnd;
                } else {
                    // The lines under an unknown header are read as SOS lines.
                    Message(TvoStrWarning)
                        << L"Unsupported keyword after SETS or SOS section : " << field1_ << std::endl;
                }
                if (open) CloseSet(batch);
                if (batch.sets > 0) AppendSets(batch);
                return;
            }
            if (field3_ != nullptr && field4_ == nullptr && field5_ == nullptr) {
                if (mpsdetail::Is(field2_, L"S1")) {
                    typeFlag = 1;
                } else if (mpsdetail::Is(field2_, L"S2")) {
                    typeFlag = 2;
                } else {
                    Message(TvoStrError)
                        << L"Unsupported SOS MPS format extensions  : " << field2_ << std::endl;
                    ReportSyntaxError();
                    return;
                }
                continue;
            }
            if (field2_ == nullptr) {
                ReportSyntaxError();
                return;
            }
            const bool memberLine = field4_ != nullptr;
            if (!memberLine || !open || openName != field2_) {
                if (open) CloseSet(batch);
                if (batch.sets == batch.setRoom ||
                    batch.memberRoom - batch.memberCount < static_cast<std::size_t>(numVars_)) {
                    AppendSets(batch);
                }
                if (firstSet && static_cast<double>(batch.memberRoom) < 0.3 * static_cast<double>(numNz_)) {
                    batch.SizeMembers(static_cast<std::size_t>(numNz_ / 2));
                }
                firstSet = false;
                if (batch.setRoom < 2 * static_cast<std::size_t>(numSos_)) {
                    batch.SizeSets(4 * static_cast<std::size_t>(numSos_));
                }
                CopyName(openName, field2_);
                open = true;
            }
            batch.openType = typeFlag;
            if (!memberLine) continue;
            double weight = 0.0;
            if (!ConvertNumber(field4_, &weight)) return;
            const int j = FindColumn(field3_);
            if (j < 0) {
                Message(TvoStrWarning)
                    << L"Tarvo has ignored non declared SOS var name in the mps file at line : " << line_
                    << std::endl;
                continue;
            }
            // A set can hold more members than the room left: repeated columns, or more
            // variables than the member room.
            if (batch.memberCount == batch.memberRoom)
                batch.SizeMembers(batch.memberRoom + batch.memberRoom / 2 + 1);
            batch.members[batch.memberCount] = j;
            batch.weights[batch.memberCount] = weight;
            ++batch.memberCount;
        }
    }
    TVO_CATCH
}

template <class M>
void MpsHelperT<M>::CloseSet(SosBatch& batch) {
    batch.types[batch.sets] = batch.openType;
    batch.begins[batch.sets + 1] = static_cast<long long>(batch.memberCount);
    ++batch.sets;
}

template <class M>
void MpsHelperT<M>::AppendSets(SosBatch& batch) {
    TVO_TRY {
        const int n = static_cast<int>(batch.sets);
        model_->AddEmptySos(n);
        model_->SetSosFromTo64(numSos_, numSos_ + n, batch.types.data(), batch.begins.data(),
                               batch.members.data(), batch.weights.data());
        numSos_ += n;
        numSosNz_ += static_cast<long long>(batch.memberCount);
        batch.sets = 0;
        batch.memberCount = 0;
    }
    TVO_CATCH
}

}  // namespace tvo
