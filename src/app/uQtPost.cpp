/*
 * Hands each call to Qt's event queue, so it runs later and never inside the posting call.
 */
#include "app/uQtPost.h"

#include <QMetaObject>
#include <QObject>

namespace lumar {

TLumarPost QueuedPost(QObject* Context) {
  return [Context](std::function<void()> Call) {
    QMetaObject::invokeMethod(Context, std::move(Call), Qt::QueuedConnection);
  };
}

}  // namespace lumar
