#include "console/TextEditor.h"

#include "console/FieldEditor.h"
#include "platform/Console.h"

namespace console {

void EditText(store::LineList& head) {
    con::ClrScr();
    while (ReadEditKey() != EditKey::Escape) {}
    (void)head;
}

} // namespace console
