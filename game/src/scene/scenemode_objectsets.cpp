// SceneMode: the image names of the items in the current object set, and
// the pictures of the placed items reloaded when the set changes.
#include "core/gameapp.h"
#include "qel2/error.h"
#include "scene/scenemode.h"

using Qel::SmartPtr;
using Qel::String;

String SceneMode::itemImageName(SmartPtr<HOItem> item, int imageType) {
  String name = item->sName;
  if (m_sObjectSet.length() > 0) name = name + "_" + m_sObjectSet;
  if (imageType == 2) return name + "_hs";
  if (item->nClass != HO_HIDDENOBJECT) return name;
  if (imageType == 0) return name + "_f";
  if (imageType == 1) return name + "_p";
  QTHROWF(Qel::FatalErrorException, "Unknown ImageType %d", imageType);
}

void SceneMode::updateObjectSet() {
  QTRACE();
  GameApp* app = GameMode::getApp();
  const int centre = Image::ALIGN_HCENTER | Image::ALIGN_VCENTER;
  for (int i = 0; i < m_lItems.size(); ++i) {
    SmartPtr<HOItem> item = m_lItems[i];
    // Animated items keep their pictures; the global item and inventory
    // items have no scene sprite to change.
    if (item->pAnimSprite || !item->pSprite) continue;
    if (item->nClass != HO_SCENEITEM && item->nClass != HO_HIDDENOBJECT) continue;
    String stored = itemImageName(item, 0);
    String shown = itemImageName(item, 1);
    // Outside a set a scene item without its own picture falls back to its
    // "_p" or "_f" one, as the core's loading does.
    if (m_sObjectSet.length() == 0 && item->nClass == HO_SCENEITEM && !app->imageExists(stored.getChars())) {
      app->runtimeWarning(0, "SceneItem [%s] trying to load _f or _p\n", item->sName.getChars());
      stored = item->sName + "_p";
      if (!app->imageExists(stored.getChars())) stored = item->sName + "_f";
      shown = stored;
    }
    item->pIcon = app->getImage(stored.getChars())->clone(false);
    SmartPtr<Image> picture = item->pIcon->clone(false);
    item->pIcon->alignInsPoint(centre);
    if (app->imageExists(shown.getChars())) picture = app->getImage(shown.getChars())->clone(false);
    item->pSprite->setImage(picture);
    picture->alignInsPoint(centre);
    item->pSprite->setPosition(basePoint());
    item->pSprite->setAnchorPosition(item->pSprite->getContentBounds().getCenter(), true);
    // Seen through the scope by its copy: the copy shows the new picture.
    if (item->pSprite->hasProperty("scope_sprite")) {
      auto* copy = static_cast<Sprite*>(item->pSprite->getProperty("scope_sprite"));
      copy->setImage(picture);
      copy->setPosition(item->pSprite->getPosition());
    }
  }
}
