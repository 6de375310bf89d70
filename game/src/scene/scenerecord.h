// SceneRecord: the core's view (HOSaveData) of a case record
// (HMSceneData); what the core writes is copied back by commit().
#pragma once

#include "hmprofile.h"
#include "hocore/hostructs.h"

class SceneRecord {
 public:
  explicit SceneRecord(HMSceneData* record) : m_pRecord(record), m_pData(new HOSaveData()) {
    m_pData->bStored = record->isStored();
    m_pData->sState = record->getState();
  }
  HOSaveData& data() { return *m_pData; }
  void commit() {
    m_pRecord->setStored(m_pData->bStored);
    m_pRecord->setState(m_pData->sState.getChars());
  }

 private:
  HMSceneData* m_pRecord;
  Qel::SmartPtr<HOSaveData> m_pData;
};
