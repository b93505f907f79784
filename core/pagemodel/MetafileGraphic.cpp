#include "core/pagemodel/MetafileGraphic.h"

#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"

namespace rv {

void TGPMetafileGraphic::LoadFromFile(const std::string& /*fileName*/) {}

// As every graphic does, through its stream form, which is empty here.
void TGPMetafileGraphic::SaveToFile(const std::string& fileName) const {
  WriteFileAtomic(fileName, "");
}

}  // namespace rv
