#pragma once

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

#include <vector>

namespace physics {

// Bullet's sequential impulse solver, with the joints of a step solved at once before its passes.
//
// A pass of that solver settles one joint at a time, and what a joint of a long chain takes on (the
// weight of a bus in the middle of a bridge) reaches the chain's far ends one joint per pass: a
// bridge of thirty planks stretched by metres under a bus until a couple of hundred passes a step
// held it. Here the joints' rows are first solved together, exactly: joints that share a body
// couple, and taken in the order of a walk along a chain (each joint sharing its bodies only with
// its neighbours) their system is banded, which an LDLᵀ factorisation solves in time linear in the
// number of joints. The passes that follow start from that solution, so a few of them settle the
// contacts around it.
//
// Joints whose rows still couple too far apart in that order (no chain), or with a limit or a motor
// (a row that is bounded), are left to the passes alone.
class JointChainSolver final : public btSequentialImpulseConstraintSolver {
 public:
  // The widest band solved at once, in rows: a chain of hinges (five rows each) needs 9.
  static constexpr int kMaxBand = 30;

 protected:
  btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                        btPersistentManifold** manifolds, int numManifolds,
                                        btTypedConstraint** constraints, int numConstraints,
                                        const btContactSolverInfo& infoGlobal,
                                        btIDebugDraw* debugDrawer) override;

 private:
  struct Joint {
    int first;  // its first row in the pool
    int rows;
    int degree;  // how many joints share a moving body with it
  };
  // A row, in the order solved: where it is in the pool, and on each of its two sides the moving
  // body (-1: none), the row's Jacobian there and the velocity change of a unit impulse.
  struct Row {
    int pool = 0;
    int reach = 0;  // the first row, in the order solved, that acts on a body of this one
    int body[2] = {-1, -1};
    btVector3 linear[2];
    btVector3 angular[2];
    btVector3 push[2];
    btVector3 turn[2];
  };

  // Orders the rows along the chains they make; false when they make none solved at once.
  bool orderRows();
  void solveJointsAtOnce();

  std::vector<Joint> joints_;
  std::vector<std::vector<int>> onBody_;  // by solver body: the joints acting on it
  std::vector<char> seen_;
  std::vector<int> walk_;
  std::vector<Row> rows_;
  std::vector<int> firstRow_;  // by solver body: the first row acting on it, in the order solved
  int width_ = 0;
  std::vector<double> band_;  // the lower band of the rows' matrix, factorised in place
  std::vector<double> diagonal_;
  std::vector<double> impulse_;
};

}  // namespace physics
