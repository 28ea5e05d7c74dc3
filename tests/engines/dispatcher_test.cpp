// SPDX-License-Identifier: GPL-3.0-or-later
// The dispatcher's routing by engine kind and its answers when the kind's
// engine cannot be started.
#include "engines/dispatcher.h"

#include <gtest/gtest.h>

#include "engine_env.h"

namespace {

TEST(EngineDispatcher, RoutesEachKindToItsAdapter) {
  struct Case {
    int kind;
    EngineAdapterKind adapter;
  };
  const Case cases[] = {
      {3, EngineAdapterKind::kMbrola},  {5, EngineAdapterKind::kSapi51},
      {54, EngineAdapterKind::kSapi54}, {4, EngineAdapterKind::kSapi4},
      {0, EngineAdapterKind::kSapi4},   {7, EngineAdapterKind::kSapi4},
      {-1, EngineAdapterKind::kSapi4},  {55, EngineAdapterKind::kSapi4},
  };
  for (const Case& c : cases) EXPECT_EQ(AdapterForKind(c.kind), c.adapter) << c.kind;
}

TEST(EngineDispatcher, AFailedStartStillRemembersTheKind) {
  EXPECT_EQ(EngineKind(), 4);
  EXPECT_FALSE(EngineStart(1, 5, 0, 54, ""));
  EXPECT_EQ(EngineKind(), 54);
  // Nothing was started: the engine is idle and the other calls do nothing.
  EXPECT_FALSE(EngineBusy(true));
  EXPECT_FALSE(EngineBusy(false));
  EngineSpeak("texto");
  EngineSilence();
  EngineStop();
  EXPECT_FALSE(EngineBusy(false));
}

}  // namespace
