// The LP writer over the library's Model, for the two stream types of the file layer.
#include <boost/filesystem/fstream.hpp>

#include "model/model.h"
#include "tools/exc.h"
#include "write/lpwriter.h"
#include "write/lpwritesource.h"

namespace tvo {

namespace {

// Pending changes applied and every stored vector sorted, so rows read back in index order.
struct FinishModelMatrix {
    void operator()(Model& model) const {
        Matrix& a = model.GetA();
        a.ApiApplyCache();
        a.SortMatrix(0, nullptr);
    }
};

}  // namespace

template <class T>
void WriteLpFile(Model& model, Log& log, T& out, bool quiet) {
    TVO_TRY {
        LpWriteSourceOf<Model, FinishModelMatrix> source(model, FinishModelMatrix());
        WriteLpText(source, model.GetTools(), log, out, quiet);
    }
    TVO_CATCH
}

template void WriteLpFile<std::basic_ostream<wchar_t, std::char_traits<wchar_t>>>(
    Model&, Log&, std::basic_ostream<wchar_t, std::char_traits<wchar_t>>&, bool);
template void WriteLpFile<boost::filesystem::basic_ofstream<wchar_t, std::char_traits<wchar_t>>>(
    Model&, Log&, boost::filesystem::basic_ofstream<wchar_t, std::char_traits<wchar_t>>&, bool);

}  // namespace tvo
