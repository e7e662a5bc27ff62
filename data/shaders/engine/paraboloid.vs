// Places a vertex in one half of a point light's shadow map: the pass's light camera gives the
// vertex's place around the light, the paraboloid mapping of its direction the place in the
// half and its distance between the near and far planes (gShadowMapSplits x, y) the depth.
// Vertices behind the half's camera are put before the near plane, out of the half.
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
void main()
{
    const vec3 world = gModelPosToWorld * vec4(aPosition, 1.0);
    const vec3 v = (gWorldToProjection * vec4(world, 1.0)).xyz;
    const float reach = length(v);
    const vec3 d = v / max(reach, 0.000001);
    const float depth = (reach - gShadowMapSplits.x) / max(gShadowMapSplits.y - gShadowMapSplits.x, 0.000001);
    gl_Position = vec4(d.xy / (1.0 + max(d.z, 0.0)), d.z < 0.0 ? -1.0 : depth, 1.0);
}
