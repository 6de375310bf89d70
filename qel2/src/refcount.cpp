/*
 * Deletes the object it is given; null does nothing.
 */
#include "qel2/refcount.h"

namespace Qel {

void destroyRefCounted(RefCountedObject* o) { delete o; }

}  // namespace Qel
