#include "physics/JointChainSolver.h"

#include <algorithm>
#include <cmath>

namespace physics {

namespace {

bool moves(const btSolverBody& body) {
  return body.m_originalBody != nullptr && body.m_originalBody->getInvMass() > 0;
}

}  // namespace

btScalar JointChainSolver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                                        btPersistentManifold** manifolds, int numManifolds,
                                                        btTypedConstraint** constraints, int numConstraints,
                                                        const btContactSolverInfo& infoGlobal,
                                                        btIDebugDraw* debugDrawer) {
  const btScalar result = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
      bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, infoGlobal, debugDrawer);
  solveJointsAtOnce();
  return result;
}

bool JointChainSolver::orderRows() {
  const btConstraintArray& pool = m_tmpSolverNonContactConstraintPool;
  const int n = pool.size();
  const auto bodyCount = static_cast<std::size_t>(m_tmpSolverBodyPool.size());
  // The joints, each a run of rows of the pool, and the joints acting on each moving body.
  joints_.clear();
  if (onBody_.size() < bodyCount) onBody_.resize(bodyCount);
  for (std::size_t k = 0; k < bodyCount; ++k) onBody_[k].clear();
  for (int r = 0; r < n; ++r) {
    const btSolverConstraint& c = pool[r];
    if (c.m_lowerLimit > -SIMD_INFINITY || c.m_upperLimit < SIMD_INFINITY) return false;
    if (r == 0 || c.m_originalContactPoint != pool[r - 1].m_originalContactPoint)
      joints_.push_back({r, 0, 0});
    ++joints_.back().rows;
    const int joint = static_cast<int>(joints_.size()) - 1;
    for (const int id : {c.m_solverBodyIdA, c.m_solverBodyIdB}) {
      if (!moves(m_tmpSolverBodyPool[id])) continue;
      std::vector<int>& list = onBody_[static_cast<std::size_t>(id)];
      if (list.empty() || list.back() != joint) list.push_back(joint);
    }
  }
  // The joints in the order of a walk along what they hold (breadth first from a joint with the
  // fewest neighbours), so that a chain's joints come one after the other whatever order Bullet
  // gave them in.
  for (std::size_t k = 0; k < bodyCount; ++k) {
    for (const int j : onBody_[k])
      joints_[static_cast<std::size_t>(j)].degree += static_cast<int>(onBody_[k].size()) - 1;
  }
  const std::size_t count = joints_.size();
  seen_.assign(count, 0);
  walk_.clear();
  while (walk_.size() < count) {
    std::size_t first = count;
    for (std::size_t j = 0; j < count; ++j) {
      if (!seen_[j] && (first == count || joints_[j].degree < joints_[first].degree)) first = j;
    }
    seen_[first] = 1;
    walk_.push_back(static_cast<int>(first));
    for (std::size_t next = walk_.size() - 1; next < walk_.size(); ++next) {
      const btSolverConstraint& c = pool[joints_[static_cast<std::size_t>(walk_[next])].first];
      for (const int id : {c.m_solverBodyIdA, c.m_solverBodyIdB}) {
        if (!moves(m_tmpSolverBodyPool[id])) continue;
        for (const int other : onBody_[static_cast<std::size_t>(id)]) {
          if (seen_[static_cast<std::size_t>(other)]) continue;
          seen_[static_cast<std::size_t>(other)] = 1;
          walk_.push_back(other);
        }
      }
    }
  }
  // Each row in that order, with what it needs of its bodies; and the band: how far apart two rows
  // acting on the same moving body lie.
  rows_.clear();
  firstRow_.assign(bodyCount, -1);
  width_ = 0;
  for (const int j : walk_) {
    const Joint& joint = joints_[static_cast<std::size_t>(j)];
    for (int r = joint.first; r < joint.first + joint.rows; ++r) {
      const btSolverConstraint& c = pool[r];
      Row row;
      row.pool = r;
      const int i = static_cast<int>(rows_.size());
      row.reach = i;
      const int ids[2] = {c.m_solverBodyIdA, c.m_solverBodyIdB};
      const btVector3* linear[2] = {&c.m_contactNormal1, &c.m_contactNormal2};
      const btVector3* angular[2] = {&c.m_relpos1CrossNormal, &c.m_relpos2CrossNormal};
      const btVector3* turn[2] = {&c.m_angularComponentA, &c.m_angularComponentB};
      for (int side = 0; side < 2; ++side) {
        const btSolverBody& body = m_tmpSolverBodyPool[ids[side]];
        if (!moves(body)) continue;
        row.body[side] = ids[side];
        row.linear[side] = *linear[side];
        row.angular[side] = *angular[side];
        row.push[side] = *linear[side] * body.internalGetInvMass();
        row.turn[side] = *turn[side];
        int& first = firstRow_[static_cast<std::size_t>(ids[side])];
        if (first < 0) first = i;
        width_ = std::max(width_, i - first);
        row.reach = std::min(row.reach, first);
      }
      rows_.push_back(row);
    }
  }
  return width_ <= kMaxBand;
}

void JointChainSolver::solveJointsAtOnce() {
  btConstraintArray& pool = m_tmpSolverNonContactConstraintPool;
  if (pool.size() == 0 || !orderRows()) return;
  const int n = static_cast<int>(rows_.size());
  const int width = width_;

  // A (the rows' response to each other's impulses, softened by their own give) and b (what each row
  // asks of the bodies' velocities, less what the contacts' warm start already did), row by row.
  const auto stride = static_cast<std::size_t>(width + 1);
  band_.assign(static_cast<std::size_t>(n) * stride, 0.0);
  diagonal_.assign(static_cast<std::size_t>(n), 0.0);
  impulse_.assign(static_cast<std::size_t>(n), 0.0);
  const auto at = [&](int i, int j) -> double& {
    return band_[static_cast<std::size_t>(i) * stride + static_cast<std::size_t>(i - j)];
  };
  for (int i = 0; i < n; ++i) {
    const Row& ri = rows_[static_cast<std::size_t>(i)];
    for (int j = ri.reach; j <= i; ++j) {
      const Row& rj = rows_[static_cast<std::size_t>(j)];
      btScalar sum = 0;
      for (int p = 0; p < 2; ++p) {
        if (ri.body[p] < 0) continue;
        for (int q = 0; q < 2; ++q) {
          if (ri.body[p] == rj.body[q]) sum += ri.linear[p].dot(rj.push[q]) + ri.angular[p].dot(rj.turn[q]);
        }
      }
      at(i, j) = static_cast<double>(sum);
    }
    const btSolverConstraint& c = pool[ri.pool];
    if (c.m_jacDiagABInv == 0) continue;
    at(i, i) += static_cast<double>(c.m_cfm / c.m_jacDiagABInv);
    const btSolverBody& a = m_tmpSolverBodyPool[c.m_solverBodyIdA];
    const btSolverBody& b = m_tmpSolverBodyPool[c.m_solverBodyIdB];
    const btScalar done = c.m_contactNormal1.dot(a.m_deltaLinearVelocity) +
                          c.m_relpos1CrossNormal.dot(a.m_deltaAngularVelocity) +
                          c.m_contactNormal2.dot(b.m_deltaLinearVelocity) +
                          c.m_relpos2CrossNormal.dot(b.m_deltaAngularVelocity);
    impulse_[static_cast<std::size_t>(i)] = static_cast<double>(c.m_rhs / c.m_jacDiagABInv - done);
  }

  // A = L D L^T within the band. A row that asks nothing of a moving body (no pivot) gets no impulse.
  // Within the band, a row's entries before the first row sharing a body with it stay zero (L keeps
  // the profile of A), so each row starts there.
  const auto reach = [&](int i) { return rows_[static_cast<std::size_t>(i)].reach; };
  for (int i = 0; i < n; ++i) {
    const int from = reach(i);
    for (int j = from; j <= i; ++j) {
      double sum = at(i, j);
      for (int k = std::max(from, reach(j)); k < j; ++k)
        sum -= at(i, k) * at(j, k) * diagonal_[static_cast<std::size_t>(k)];
      if (j < i) {
        at(i, j) = sum / diagonal_[static_cast<std::size_t>(j)];
      } else {
        diagonal_[static_cast<std::size_t>(i)] = sum > 1e-9 ? sum : 1e30;
      }
    }
  }
  std::vector<double>& x = impulse_;
  for (int i = 0; i < n; ++i) {
    double v = x[static_cast<std::size_t>(i)];
    for (int k = reach(i); k < i; ++k) v -= at(i, k) * x[static_cast<std::size_t>(k)];
    x[static_cast<std::size_t>(i)] = v;
  }
  for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] /= diagonal_[static_cast<std::size_t>(i)];
  for (int i = n - 1; i >= 0; --i) {
    double v = x[static_cast<std::size_t>(i)];
    for (int k = i + 1; k <= std::min(n - 1, i + width); ++k) {
      if (reach(k) <= i) v -= at(k, i) * x[static_cast<std::size_t>(k)];
    }
    x[static_cast<std::size_t>(i)] = v;
  }

  for (int i = 0; i < n; ++i) {
    const auto impulse = static_cast<btScalar>(x[static_cast<std::size_t>(i)]);
    if (!std::isfinite(impulse)) continue;
    btSolverConstraint& c = pool[rows_[static_cast<std::size_t>(i)].pool];
    c.m_appliedImpulse = impulse;
    btSolverBody& a = m_tmpSolverBodyPool[c.m_solverBodyIdA];
    btSolverBody& b = m_tmpSolverBodyPool[c.m_solverBodyIdB];
    a.internalApplyImpulse(c.m_contactNormal1 * a.internalGetInvMass(), c.m_angularComponentA, impulse);
    b.internalApplyImpulse(c.m_contactNormal2 * b.internalGetInvMass(), c.m_angularComponentB, impulse);
  }
}

}  // namespace physics
