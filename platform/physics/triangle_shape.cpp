// SPDX-License-Identifier: MIT
// Building a triangle mesh's tree, finding it among those kept, or reading it from the cache.
#include "platform/physics/triangle_shape.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <system_error>

#include "platform/physics/bullet_bridge.h"

namespace platform {

namespace {

bool sameTriangles(const TriangleMesh& a, const TriangleMesh& b) {
  return &a == &b || (a.indices == b.indices && a.positions == b.positions);
}

// A triangle-mesh shape that keeps the mesh it points into, and the tree over it, alive as long
// as itself.
class TreeShape : public btBvhTriangleMeshShape {
 public:
  // The array comes scaled already: scaling a shape afterwards builds its tree again.
  TreeShape(std::shared_ptr<const TriangleMesh> mesh,
            std::unique_ptr<btTriangleIndexVertexArray> array)
      : btBvhTriangleMeshShape(array.get(), true, false),
        mesh_(std::move(mesh)),
        array_(std::move(array)) {}

  // A tree over this shape's triangles at its scale, the same one its own build would make.
  std::shared_ptr<btOptimizedBvh> buildTree(std::shared_ptr<btOptimizedBvh> tree) const {
    tree->build(m_meshInterface, usesQuantizedAabbCompression(), m_localAabbMin, m_localAabbMax);
    return tree;
  }

  void useTree(std::shared_ptr<btOptimizedBvh> tree) {
    tree_ = std::move(tree);
    setOptimizedBvh(tree_.get(), getLocalScaling());
  }

 private:
  std::shared_ptr<const TriangleMesh> mesh_;
  std::unique_ptr<btTriangleIndexVertexArray> array_;
  std::shared_ptr<btOptimizedBvh> tree_;  // also held by TriangleTrees while it is kept
};

// A 64-bit hash, eight bytes at a time (a megabyte of triangles in well under a millisecond).
std::uint64_t hashBytes(std::uint64_t h, const void* data, std::size_t n) {
  constexpr std::uint64_t k1 = 0x9e3779b97f4a7c15ull, k2 = 0xc2b2ae3d27d4eb4full;
  auto step = [&](std::uint64_t w) {
    h ^= w * k1;
    h = ((h << 31) | (h >> 33)) * k2;
  };
  const auto* p = static_cast<const unsigned char*>(data);
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    step(w);
  }
  std::uint64_t tail = n;
  for (std::size_t i = 0; i < n; ++i) tail = (tail << 8) | p[i];
  step(tail);
  h ^= h >> 29;
  return h * k1;
}

// What a file of ours starts with; the payload is Bullet's own in-place image of the tree.
struct TreeFileHead {
  char magic[8] = {'S', 'D', 'T', 'R', 'E', 'E', '1', '\0'};
  std::uint64_t key = 0;    // the file name's hash, again
  std::uint64_t size = 0;   // bytes of the payload
  std::uint64_t check = 0;  // hashBytes of the payload
  std::uint64_t triangles = 0;
};

using TreePtr = std::shared_ptr<btOptimizedBvh>;

TreePtr newTree() {
  void* mem = btAlignedAlloc(sizeof(btOptimizedBvh), 16);
  return TreePtr(new (mem) btOptimizedBvh(), [](btOptimizedBvh* t) {
    t->~btOptimizedBvh();
    btAlignedFree(t);
  });
}

// A tree that takes over what Bullet read in place. Bullet's reader makes a btQuantizedBvh
// inside the file's buffer, pointing into it; the shape wants a btOptimizedBvh of its own, so
// the read tree's parts are copied into one. (Member pointers named through this class reach
// the protected parts of any btQuantizedBvh.)
struct TreeCopy : btOptimizedBvh {
  static void copy(btQuantizedBvh& from, btOptimizedBvh& to) {
    auto same = [&](auto member) { to.*member = from.*member; };
    same(&TreeCopy::m_bvhAabbMin);
    same(&TreeCopy::m_bvhAabbMax);
    same(&TreeCopy::m_bvhQuantization);
    same(&TreeCopy::m_bulletVersion);
    same(&TreeCopy::m_curNodeIndex);
    same(&TreeCopy::m_useQuantization);
    same(&TreeCopy::m_traversalMode);
    same(&TreeCopy::m_subtreeHeaderCount);
    auto array = [&](auto member) { (to.*member).copyFromArray(from.*member); };
    array(&TreeCopy::m_leafNodes);
    array(&TreeCopy::m_contiguousNodes);
    array(&TreeCopy::m_quantizedLeafNodes);
    array(&TreeCopy::m_quantizedContiguousNodes);
    array(&TreeCopy::m_SubtreeHeaders);
  }
};

TreePtr readTree(const std::filesystem::path& file, std::uint64_t key, std::uint64_t triangles) {
  std::ifstream in(file, std::ios::binary);
  TreeFileHead head, want;
  if (!in.read(reinterpret_cast<char*>(&head), sizeof head)) return nullptr;
  if (std::memcmp(head.magic, want.magic, sizeof head.magic) != 0 || head.key != key ||
      head.triangles != triangles || head.size == 0 || head.size > (1ull << 30))
    return nullptr;
  void* buffer = btAlignedAlloc(static_cast<std::size_t>(head.size), 16);
  if (!buffer) return nullptr;
  const bool whole = static_cast<bool>(
      in.read(static_cast<char*>(buffer), static_cast<std::streamsize>(head.size)));
  btQuantizedBvh* read = nullptr;
  if (whole && in.peek() == std::char_traits<char>::eof() &&
      hashBytes(0, buffer, static_cast<std::size_t>(head.size)) == head.check)
    read = btQuantizedBvh::deSerializeInPlace(buffer, static_cast<unsigned>(head.size), false);
  TreePtr tree;
  if (read) {
    tree = newTree();
    TreeCopy::copy(*read, *tree);
    read->~btQuantizedBvh();  // its arrays point into the buffer and free nothing
  }
  btAlignedFree(buffer);
  if (!tree || !TriangleTrees::sound(*tree, static_cast<std::size_t>(triangles))) return nullptr;
  return tree;
}

// Through a file of its own renamed over the old one: a reader (another run of the game, at
// the same time) sees the whole file or none.
bool writeTree(const std::filesystem::path& file, std::uint64_t key, std::uint64_t triangles,
               const btOptimizedBvh& tree) {
  static std::atomic<unsigned> serial{0};
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  TreeFileHead head;
  head.key = key;
  head.triangles = triangles;
  head.size = tree.calculateSerializeBufferSize();
  void* buffer = btAlignedAlloc(static_cast<std::size_t>(head.size), 16);
  if (!buffer) return false;
  std::memset(buffer, 0, static_cast<std::size_t>(head.size));  // the same bytes every time
  bool ok = tree.btQuantizedBvh::serialize(buffer, static_cast<unsigned>(head.size), false);
  head.check = hashBytes(0, buffer, static_cast<std::size_t>(head.size));
  const std::filesystem::path temp =
      file.string() + "." + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    ok = ok && out.write(reinterpret_cast<const char*>(&head), sizeof head) &&
         out.write(static_cast<const char*>(buffer), static_cast<std::streamsize>(head.size));
    out.close();
    ok = ok && !out.fail();
  }
  btAlignedFree(buffer);
  if (ok) std::filesystem::rename(temp, file, ec);
  if (!ok || ec) std::filesystem::remove(temp, ec);
  return ok && !ec;
}

std::uint64_t treeKey(const TriangleMesh& mesh, const glm::vec3& scale) {
  // The library's version and layout are part of the key: another build reads none of ours.
  const std::uint64_t build[] = {BT_BULLET_VERSION,     sizeof(void*),
                                 sizeof(btScalar),      sizeof(btQuantizedBvhNode),
                                 mesh.positions.size(), mesh.indices.size()};
  std::uint64_t h = hashBytes(0x5eed, build, sizeof build);
  h = hashBytes(h, &scale, sizeof scale);
  h = hashBytes(h, mesh.positions.data(), mesh.positions.size() * sizeof(glm::vec3));
  return hashBytes(h, mesh.indices.data(), mesh.indices.size() * sizeof(std::uint32_t));
}

std::string hex(std::uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

// Where the shape's triangles lie, found as Bullet's own shape finds it (the first vertex
// furthest along each axis, scaled, no margin) but in one pass over the indices instead of six
// over the triangles: the same box to the bit, so the tree built in it is the same too.
void boxAround(const TriangleMesh& mesh, const glm::vec3& scale, btVector3& lo, btVector3& hi) {
  glm::vec3 min(0.0f), max(0.0f);
  bool first = true;
  for (std::uint32_t i : mesh.indices) {
    const glm::vec3 p = mesh.positions[i] * scale;
    for (int a = 0; a < 3; ++a) {
      if (first || p[a] > max[a]) max[a] = p[a];
      if (first || p[a] < min[a]) min[a] = p[a];
    }
    first = false;
  }
  lo = toBt(min) - btVector3(0.0f, 0.0f, 0.0f);
  hi = toBt(max) + btVector3(0.0f, 0.0f, 0.0f);
}

// A shape over the mesh's triangles scaled by `scale`, with no tree yet.
std::unique_ptr<TreeShape> treeShape(const std::shared_ptr<const TriangleMesh>& mesh,
                                     const glm::vec3& scale) {
  static_assert(sizeof(glm::vec3) == 3 * sizeof(float));
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(mesh->triangleCount());
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
  part.m_triangleIndexStride = 3 * sizeof(std::uint32_t);
  part.m_numVertices = static_cast<int>(mesh->positions.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->positions.data());
  part.m_vertexStride = sizeof(glm::vec3);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  auto array = std::make_unique<btTriangleIndexVertexArray>();
  array->addIndexedMesh(part, PHY_INTEGER);
  array->setScaling(toBt(scale));
  btVector3 lo, hi;
  boxAround(*mesh, scale, lo, hi);
  array->setPremadeAabb(lo, hi);
  return std::make_unique<TreeShape>(mesh, std::move(array));
}

// The tree of a shape's triangles (`key` their treeKey): read from the cache folder, else built
// (and then written there; `stored` says whether the folder holds it now). Touches nothing but
// its arguments and the folder, so the worker may run it.
TreePtr treeFor(const TreeShape& shape, const TriangleMesh& mesh, std::uint64_t key,
                const std::filesystem::path& dir, bool& built, bool& stored) {
  const std::filesystem::path file = dir.empty() ? dir : dir / ("tree-" + hex(key) + ".bvh");
  TreePtr tree = file.empty() ? nullptr : readTree(file, key, mesh.triangleCount());
  built = !tree;
  stored = !built;
  if (tree) return tree;
  tree = shape.buildTree(newTree());
  if (!file.empty()) stored = writeTree(file, key, mesh.triangleCount(), *tree);
  return tree;
}

}  // namespace

bool TriangleTrees::sound(btOptimizedBvh& tree, std::size_t triangles) {
  if (!tree.isQuantized()) return false;
  const auto& nodes = tree.getQuantizedNodeArray();
  const int n = nodes.size();
  if (n <= 0) return false;
  for (int i = 0; i < n; ++i) {
    const btQuantizedBvhNode& q = nodes[i];
    if (q.isLeafNode()) {
      if (q.getPartId() != 0 || q.getTriangleIndex() < 0 ||
          static_cast<std::size_t>(q.getTriangleIndex()) >= triangles)
        return false;
    } else if (q.getEscapeIndex() < 1 || q.getEscapeIndex() > n - i) {
      return false;
    }
  }
  const auto& subtrees = tree.getSubtreeInfoArray();
  for (int i = 0; i < subtrees.size(); ++i)
    if (subtrees[i].m_rootNodeIndex < 0 || subtrees[i].m_subtreeSize < 0 ||
        subtrees[i].m_rootNodeIndex + subtrees[i].m_subtreeSize > n)
      return false;
  return true;
}

std::filesystem::path TriangleTrees::cacheFile(const TriangleMesh& mesh,
                                               const glm::vec3& scale) const {
  return cacheDir_ / ("tree-" + hex(treeKey(mesh, scale)) + ".bvh");
}

std::unique_ptr<btCollisionShape> TriangleTrees::shapeFor(
    const std::shared_ptr<const TriangleMesh>& mesh, const glm::vec3& scale) {
  if (!mesh || mesh->empty()) return std::make_unique<btEmptyShape>();
  auto shape = treeShape(mesh, scale);
  auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) {
    return k.scale == scale && sameTriangles(*k.mesh, *mesh);
  });
  Kept found;
  if (it != kept_.end()) {
    found = std::move(*it);
    kept_.erase(it);
  } else {
    // The hash names the cache file and a tree made ahead; without either it is not needed.
    const bool named = !cacheDir_.empty() || worker_.waiting() > 0;
    const std::uint64_t key = named ? treeKey(*mesh, scale) : 0;
    TreePtr tree = named ? worker_.take(key) : nullptr;
    if (!tree) {
      bool built = false, stored = false;
      tree = treeFor(*shape, *mesh, key, cacheDir_, built, stored);
      ++(built ? built_ : read_);
    }
    found = {mesh, scale, std::move(tree)};
  }
  shape->useTree(found.tree);
  kept_.push_back(std::move(found));
  if (kept_.size() > kKept) kept_.erase(kept_.begin());
  return shape;
}

void TriangleTrees::prepare(TreeWorker::MakeMeshes meshes, const glm::vec3& scale) {
  // The folder is copied into the job: the worker reads nothing of this object.
  worker_.prepare(
      std::move(meshes), scale,
      [dir = cacheDir_](const std::shared_ptr<const TriangleMesh>& mesh, const glm::vec3& scale) {
        bool built = false, stored = false;
        const std::uint64_t key = treeKey(*mesh, scale);
        TreePtr tree = treeFor(*treeShape(mesh, scale), *mesh, key, dir, built, stored);
        return TreeWorker::Ready{key, stored ? nullptr : std::move(tree)};
      });
}

}  // namespace platform
