// The .3DI model writer: a model described in lines becomes the bytes of a
// model file. Values are written as given, unchecked, so a description can
// also make the damaged files a reader must refuse.
//
// A description holds one statement a line ('#' starts a comment; numbers
// are decimal or hex with "0x", negative allowed; options are key=value):
//   kind M|S|P                    rigid, two-matrix skinned, palette-skinned
//   version N, revision N         the header's version byte (2), revision (0x103)
//   vertices N [colour=0xAARRGGBB] [bones=A,B,C,D] [weights=W...]
//                                 N more vertices on a grid, normal +z
//   vertex X Y Z NX NY NZ U V [colour=0xAARRGGBB] [bones=A,B,C,D] [weights=W...]
//                                 one more vertex where it is given (floats)
//   box min=X,Y,Z max=X,Y,Z [colour=0xAARRGGBB] [bones=A,B,C,D] [weights=W...]
//                                 24 more vertices: an axis-aligned box's faces
//                                 -x, +x, -y, -z, +z, +y, four each, uv 0..1
//                                 (weights: S one, P three fractions; default
//                                 the first 1, the rest 0)
//   attach NAME [node=N]          an attach point
//   texture ID NAME [second=NAME] [flags=N] [fallback=W,H]
//   collision [parts=N] [volumes=N] [ladders=N] [floors=N] [planes=N]
//                                 part 0 owns every volume, volume 0 every plane;
//                                 the first volumes ladders (kind 4), the next
//                                 floors (kind 8), the rest convex (kind 1)
//   hullvertex X Y Z [part=P]     a vertex of collision part P's faces (default
//                                 0, below the part count), in units (kept in
//                                 1/256 units, within 128)
//   hullnormal NX NY NZ [code=C] [part=P]
//                                 a face normal (kept x 16384); the projection
//                                 code by default that of its largest
//                                 component: x 4, y 2, z 1
//   hullface A B C normal=N [flags=F] [surface=S] [part=P]
//                                 a face of the part's vertices and normal
//                                 (indices within the part, unchecked); its
//                                 plane and box follow from them
//   hullbox min=X,Y,Z max=X,Y,Z [flags=F] [surface=S] [part=P]
//                                 a closed box: 8 vertices, 6 outward normals,
//                                 12 faces
//                                 Without hull statements the arrays are empty.
//   rmodel [skinned] [nodes] [blob=N]
//                                 a render model; what follows goes into it
//                                 (blob: the blob size written instead)
//   material [colours=R,G,B,...] [textures=I,J,K] [alphatex=I] [source=C,A]
//            [shader=K] [flags=N] [blend=N] [second=1] [frame=V]
//            [channel=OFFSET:KIND:PARAM]...
//   segment [items=N] [pivot=X,Y,Z] [repeat=N]
//                                 N segments (default 1) of N items (default 1)
//   skin [items=N]                the skinned model's skin
//   group material=M count=N [item=I] [first=F] [span=S] [strip]
//         [bones=A,B,...] [translucent] [index=I] [quads]
//                                 a group of the current segment's or skin's
//                                 item I (default 0); indices 0, 1, ... up to
//                                 the span (quads: 0 1 2 0 2 3, 4 5 6 4 6 7,
//                                 ... as a box's faces lie), or all I; the
//                                 span written is by default the highest
//                                 vertex index from first on
//   node [parent=P] [segment=S] [frame=F] [flags=N] [channel=OFFSET:KIND:PARAM]...
//   special material=M count=N [index=I]
//   projector material=M
//   ctrlreg NAME                  a control-register reference
//   matrices N                    N identity render matrices
//   light [version=V] [entries=N] [size=S] [channel=KIND:PARAM]
//   stream [size=S]               the extra vertex stream, 24 bytes a vertex
//   occluder [points=N] [facepoint=I] [faceplane=I] [edge=E]
//                                 a unit cube (8 points, 6 planes, 6 faces)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "" when the description was read whole, else what is wrong and on which
// line; the file's bytes in out.
std::string modelwrite_Build(const std::string& description, std::vector<uint8_t>* out);
