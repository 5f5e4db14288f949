#pragma once
// The document as the definitions' scripts see it: Document, Element, Frame and element
// collections, read-only but for location.reload() and click(). all(x) is all.item(x).
#include "platform/html/document.h"
#include "platform/script/host_object.h"

namespace html {

script::ObjectPtr DocumentObject(std::shared_ptr<const Document> doc);
script::ObjectPtr ElementObject(std::shared_ptr<const Document> doc, int element);

} // namespace html
