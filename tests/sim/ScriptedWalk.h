// Agents walked by a script on a bare torus of cells, marked and moved as a step
// marks and moves them, for the measures' tests: a world whose every move the test
// chooses.
#pragma once

#include <utility>
#include <vector>

#include "Measures.h"

namespace trevolin::test {

class TScriptedWalk {
 public:
  using TCellPos = std::pair<std::int32_t, std::int32_t>;

  TScriptedWalk(std::int32_t cols, std::int32_t rows, const std::vector<TCellPos>& starts) {
    Cells.Resize(cols, rows);
    for (const auto& [x, y] : starts) {
      TAgent agent;
      agent.GridX = x;
      agent.GridY = y;
      Agents.push_back(agent);
    }
  }

  // One step: every agent's cell marked, then every agent moved by its move, then
  // the step counted by recorder.
  void Step(const std::vector<TCellPos>& moves, TMeasureRecorder& recorder) {
    ++StepCount;
    Tally = {};
    for (std::size_t i = 0; i < Agents.size(); ++i) {
      MarkVisit(Cells, Cells.IndexOf(Agents[i].GridX, Agents[i].GridY),
                static_cast<std::int32_t>(i), StepCount, Tally);
    }
    OntoVisited = 0;
    for (std::size_t i = 0; i < Agents.size(); ++i) {
      TAgent& agent = Agents[i];
      agent.StepX = moves[i].first;
      agent.StepY = moves[i].second;
      agent.GridX = (agent.GridX + agent.StepX + Cells.Cols()) % Cells.Cols();
      agent.GridY = (agent.GridY + agent.StepY + Cells.Rows()) % Cells.Rows();
      OntoVisited += Cells.Visited()[Cells.IndexOf(agent.GridX, agent.GridY)];
    }
    recorder.CountStep(View());
  }

  TWorldView View() const {
    return {Cells, Agents, StepCount, 0.0, 0.0, 0, OntoVisited, Tally};
  }

  TCellList Cells;
  std::vector<TAgent> Agents;
  std::int32_t StepCount = 0;
  TVisitTally Tally;
  std::int32_t OntoVisited = 0;
};

}  // namespace trevolin::test
