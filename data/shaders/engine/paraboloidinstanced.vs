// paraboloid.vs for instanced draws: each instance's world matrix comes as three rows on the
// instance stream; the vertex is then placed in the half of the point light's map as there.
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
layout(location = EKR_LOCATION_OBJTOWORLD1) in vec4 aWorldRow0;
layout(location = EKR_LOCATION_OBJTOWORLD2) in vec4 aWorldRow1;
layout(location = EKR_LOCATION_OBJTOWORLD3) in vec4 aWorldRow2;
void main()
{
    const vec4 p = vec4(aPosition, 1.0);
    const vec3 world = vec3(dot(aWorldRow0, p), dot(aWorldRow1, p), dot(aWorldRow2, p));
    const vec3 v = (gWorldToProjection * vec4(world, 1.0)).xyz;
    const float reach = length(v);
    const vec3 d = v / max(reach, 0.000001);
    const float depth = (reach - gShadowMapSplits.x) / max(gShadowMapSplits.y - gShadowMapSplits.x, 0.000001);
    gl_Position = vec4(d.xy / (1.0 + max(d.z, 0.0)), d.z < 0.0 ? -1.0 : depth, 1.0);
}
