// Creative Voice, Creative Music, MIDI and AdLib ROL files carry no title:
// their description is the format's display name, trailing spaces included.
#include "identify/readers.h"

namespace sonapick {

void ReadFormatNameOnly(ReaderInput& in) {
  SetDescription(in.record, FormatNameTable[in.record.Format]);
  in.record.Channels = 0;
}

}  // namespace sonapick
