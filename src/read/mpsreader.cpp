// The MPS reader for the library's Model, and the model's two hooks that the reader and the
// writer use (read/mpshelper.h).
#include "read/mpsreader.ipp"
#include "model/model.h"

namespace tvo {

Tools& MpsModelTools(Model& model) {
    return model.GetTools();
}

void MpsFinishMatrix(Model& model) {
    TVO_TRY {
        Matrix& a = model.GetA();
        a.ApiApplyCache();
        a.SortMatrix(0, nullptr);
    }
    TVO_CATCH
}

template class MpsHelperT<Model>;
template void ReadMpsFile<Model>(Model&, MpsHelperT<Model>&, Log&, std::wistream&, bool, bool);

}  // namespace tvo
