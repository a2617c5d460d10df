// "Game/Sculptable": the dough material of sculptable meshes. It draws like
// "Standard" (lit, _MainTex x _Color), but reads the vertex colour that
// SculptableMesh writes as "still to sculpt" (white) or "done" (black): the
// parts still to sculpt are tinted by _ToSculptColor, the finished ones show
// the plain dough colour.
#pragma once

// Adds the shader to the registry (once; later calls do nothing).
void RegisterSculptableShader();
