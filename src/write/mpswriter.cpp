// The fixed-MPS writer for the library's Model, on a wide output stream and on a wide file stream.
#include <boost/filesystem/fstream.hpp>

#include "model/model.h"
#include "read/mpshelper.h"
#include "write/mpswriter.ipp"

namespace tvo {

template void WriteMpsFile<Model, std::wostream>(Model&, Log&, std::wostream&, bool);
template void WriteMpsFile<Model, boost::filesystem::wofstream>(Model&, Log&, boost::filesystem::wofstream&,
                                                                bool);

}  // namespace tvo
