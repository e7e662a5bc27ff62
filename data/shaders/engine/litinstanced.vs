// lit.vs for instanced draws: each instance's world matrix comes as three rows on the instance
// stream; normals turn by its upper 3 x 3 (instances are rotated and scaled evenly). vCoverUv
// places the vertex on a ground-cover colour map laid over the rectangle gTerrainPos_TerrainSize
// (corner x, z; width, depth).
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
layout(location = EKR_LOCATION_NORMAL0) in vec3 aNormal;
layout(location = EKR_LOCATION_TEXCOORD0) in vec4 aUv;
layout(location = EKR_LOCATION_OBJTOWORLD1) in vec4 aWorldRow0;
layout(location = EKR_LOCATION_OBJTOWORLD2) in vec4 aWorldRow1;
layout(location = EKR_LOCATION_OBJTOWORLD3) in vec4 aWorldRow2;
layout(location = 0) out vec4 vNormal;
layout(location = 1) out vec4 vUv;
layout(location = 2) out vec4 vCoverUv;
void main()
{
    const vec4 p = vec4(aPosition, 1.0);
    const vec3 world = vec3(dot(aWorldRow0, p), dot(aWorldRow1, p), dot(aWorldRow2, p));
    gl_Position = gWorldToProjection * vec4(world, 1.0);
    const vec3 n = vec3(dot(aWorldRow0.xyz, aNormal), dot(aWorldRow1.xyz, aNormal), dot(aWorldRow2.xyz, aNormal));
    vNormal = vec4(normalize(n), 0.0);
    vUv = aUv;
    const vec2 size = max(abs(gTerrainPos_TerrainSize.zw), vec2(0.000001));
    vCoverUv = vec4((world.xz - gTerrainPos_TerrainSize.xy) / size, 0.0, 0.0);
}
